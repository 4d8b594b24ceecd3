# Install rules: the program and its desktop integration in the freedesktop places, its manual
# page and its documents.
include(GNUInstallDirs)

set(QUORVANE_APP_ID example.talbrisk.Quorvane)
set(QUORVANE_ICON_SIZES 16 22 24 32 48 64 128 256)

# Directories get Debian's modes (0755) whatever the umask of whoever builds; files get their
# modes from the install rules anyway.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
    GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

include(${CMAKE_CURRENT_LIST_DIR}/metainfo.cmake)

# `cmake --install` puts the program into bin/ of the prefix (CMAKE_INSTALL_BINDIR); the Debian
# package puts it into /usr/games, where Debian keeps games. The package's copy is a component
# of its own that only cpack installs (see packaging.cmake). The desktop entry starts the
# program by name, so it finds it in either place.
if(TARGET quorvane)
    install(TARGETS quorvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
    install(TARGETS quorvane RUNTIME DESTINATION games COMPONENT debian-program EXCLUDE_FROM_ALL)
endif()

install(FILES ${PROJECT_SOURCE_DIR}/packaging/${QUORVANE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${QUORVANE_METAINFO} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(_size IN LISTS QUORVANE_ICON_SIZES)
    install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/hicolor/${_size}x${_size}/apps/${QUORVANE_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/assets/icons/${QUORVANE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The manual page, the changelog and the README are installed gzip-compressed, as Debian
# wants them: at the highest compression and without a time stamp (-9n), so that the same
# sources always give the same bytes.
find_program(QUORVANE_GZIP gzip REQUIRED)
set(_compressed_dir ${CMAKE_CURRENT_BINARY_DIR}/compressed)
set(_compressed)
foreach(_pair IN ITEMS "packaging/quorvane.6=quorvane.6" "packaging/changelog=changelog"
                       "README.md=README.md")
    string(REPLACE "=" ";" _pair "${_pair}")
    list(GET _pair 0 _source)
    list(GET _pair 1 _name)
    add_custom_command(
        OUTPUT ${_compressed_dir}/${_name}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${_source} ${_compressed_dir}/${_name}
        COMMAND ${QUORVANE_GZIP} -9nf ${_compressed_dir}/${_name}
        DEPENDS ${PROJECT_SOURCE_DIR}/${_source}
        COMMENT "Compressing ${_source}"
        VERBATIM)
    list(APPEND _compressed ${_compressed_dir}/${_name}.gz)
endforeach()
add_custom_target(quorvane_compressed_docs ALL DEPENDS ${_compressed})

install(FILES ${_compressed_dir}/quorvane.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# A package made by the game's own makers is a native Debian package: its Debian changelog is
# the changelog, and goes beside the copyright file, in the folder named after the package.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${_compressed_dir}/changelog.gz
              ${_compressed_dir}/README.md.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/quorvane)

include(${CMAKE_CURRENT_LIST_DIR}/packaging.cmake)
