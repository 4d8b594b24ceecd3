// The window layer's player-facing texts: Chinese source texts, shown through Qt's translators.
#pragma once

#include "engine/texts.h"

#include <QCoreApplication>
#include <QString>

#include <string>

namespace ui::texts {

// The translation context of the texts in this file.
inline constexpr const char* kContext = "window";

inline QString translated(const char* source) {
    return QCoreApplication::translate(kContext, source);
}

// A text of the toolkit-free layers (their context), such as a solution's caption.
inline QString translatedGameText(std::string_view source) {
    return QCoreApplication::translate(engine::texts::kContext, std::string(source).c_str());
}

inline QString utf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

//: The window title. %1 is the program's name, %2 its version, %3 the maker's web address.
inline constexpr const char* kTitle = QUORVANE_TEXT("window", "%1 v%2 - 数字角力游戏  官网：%3");
//: The window title before the board is set up. %1 is the program's name, %2 its version.
inline constexpr const char* kFormTitle = QUORVANE_TEXT("window", "%1 v%2 - 数字角力游戏");
//: The tray icon's tip. %1 is the program's name.
inline constexpr const char* kTrayTip = QUORVANE_TEXT("window", "%1 - 数字角力游戏");
//: The about box. %1 is the program's name, %2 its version, %3 the maker's web address.
inline constexpr const char* kAbout = QUORVANE_TEXT(
    "window",
    "%1 v%2 - 数字角力游戏\r\n\r\n纵横对调，相加消格，以消掉全部方格为胜。\r\n\r\n官网：%3");

inline std::string defaultTitle() {
    namespace et = engine::texts;
    return translated(kTitle)
        .arg(utf8(et::kProgramName), utf8(et::kProgramVersion), utf8(et::kMakerWebAddress))
        .toStdString();
}

inline std::string formTitle() {
    namespace et = engine::texts;
    return translated(kFormTitle)
        .arg(utf8(et::kProgramName), utf8(et::kProgramVersion))
        .toStdString();
}

inline std::string trayTip() {
    return translated(kTrayTip).arg(utf8(engine::texts::kProgramName)).toStdString();
}

inline std::string releasePageUrl() {
    return std::string(engine::texts::kMakerWebAddress) +
           std::string(engine::texts::kReleasePagePath);
}

inline std::string aboutText() {
    namespace et = engine::texts;
    return translated(kAbout)
        .arg(utf8(et::kProgramName), utf8(et::kProgramVersion), utf8(et::kMakerWebAddress))
        .toStdString();
}

inline constexpr const char* kRules = QUORVANE_TEXT(
    "window",
    "以纵横的方式，将任意两个数字方格对调（分别点击两个方格），并相加其数值，如有超过一百的，再减去"
    "一百，得最后结果，并据此隐匿去结果数值对应的方格。\r\n\r\n"
    "游戏不限时间，直到将全部方格全部消去或用户自己选择终止，游戏才算结束。\r\n\r\n"
    "总共有 100 个方格，以消掉全部为最终的获胜！\r\n\r\n"
    "为了避免懒惰型的“一百溜”作弊行为（就是一直用 100 跟其他匹配），故限定每间隔 2 次以上 100 "
    "以外数的对调之后，100 才允许被参与对调一次。\r\n\r\n"
    "消掉全部的最后对弈：台面上只剩下两个可以对调的方格，并且此两格的相加等于一百，如此才可以两个"
    "同时消散，力捧全球冠军之杯！\r\n\r\n"
    "游戏以方格多寡和所用时间而分优劣，方格越少以及使用的时间越短代表成绩越高。\r\n\r\n"
    "游戏方法：右键点击菜单项“新游戏”可以开始新的一局，然后点击任意格可以正式开始游戏并计时，右键点"
    "击菜单项“终止清算”可以结束游戏并计算您的当前游戏成绩！");

// The pop-up menu.
inline constexpr const char* kMenuFile = QUORVANE_TEXT("window", "文件");
inline constexpr const char* kMenuNewGame = QUORVANE_TEXT("window", "新游戏");
inline constexpr const char* kMenuSettle = QUORVANE_TEXT("window", "终止清算");
inline constexpr const char* kMenuRules = QUORVANE_TEXT("window", "规则...");
inline constexpr const char* kMenuAbout = QUORVANE_TEXT("window", "关于...");
inline constexpr const char* kMenuReleasePage = QUORVANE_TEXT("window", "发布页(更新)...");
inline constexpr const char* kMenuQuiet = QUORVANE_TEXT("window", "安静模式");
inline constexpr const char* kMenuKeepOnTop = QUORVANE_TEXT("window", "保持最前");
inline constexpr const char* kMenuSolutions = QUORVANE_TEXT("window", "成功走法");
inline constexpr const char* kMenuMySteps = QUORVANE_TEXT("window", "演示我的步骤...");
inline constexpr const char* kMenuHint = QUORVANE_TEXT("window", "提示");
inline constexpr const char* kMenuFinish = QUORVANE_TEXT("window", "演示余下走法");
inline constexpr const char* kMenuUndo = QUORVANE_TEXT("window", "撤销");
inline constexpr const char* kMenuRedo = QUORVANE_TEXT("window", "重做");
inline constexpr const char* kMenuWarnLost = QUORVANE_TEXT("window", "无法消完时提醒");
inline constexpr const char* kMenuExit = QUORVANE_TEXT("window", "退出");
inline constexpr const char* kMenuCancel = QUORVANE_TEXT("window", "取消此菜单");

// The hint and "finish the game" (title bar).
inline constexpr const char* kSearching = QUORVANE_TEXT("window", "正在寻找走法……");
//: %1 is the move as the step log writes it, e.g. "33,56".
inline constexpr const char* kHint = QUORVANE_TEXT("window", "提示：%1");
//: %1 is one of the reasons below.
inline constexpr const char* kGameLost = QUORVANE_TEXT("window", "此局已无法消完：%1");
//: %1 is one of the reasons below, %2 the number of moves to take back (at least 1).
inline constexpr const char* kGameLostWayBack =
    QUORVANE_TEXT("window", "此局已无法消完：%1（撤销 %2 步即可挽回，Ctrl+Z）");
//: %1 is one of the reasons below. No earlier position of the game was found winnable in time.
inline constexpr const char* kGameLostUndo =
    QUORVANE_TEXT("window", "此局已无法消完：%1（可以撤销，Ctrl+Z）");
inline constexpr const char* kNoLineFound = QUORVANE_TEXT("window", "暂时没有找到消完的走法");
// Why a game can no longer be cleared.
inline constexpr const char* kLostHundredRemoved = QUORVANE_TEXT("window", "方格 100 已被消去");
inline constexpr const char* kLostNoFinishingPair =
    QUORVANE_TEXT("window", "剩下的方格中已没有能相遇且相加等于 100 的一对");
inline constexpr const char* kLostHundredTooLate =
    QUORVANE_TEXT("window", "方格 100 无法在只剩四个方格之前恢复可用");
inline constexpr const char* kLostHundredStranded =
    QUORVANE_TEXT("window", "方格 100 的同行同列已没有、也不会再有其他方格");
//: %1 is the tile's number.
inline constexpr const char* kLostTileUnremovable =
    QUORVANE_TEXT("window", "方格 %1 已无法再被消去");
inline constexpr const char* kLostTooManyForHundred =
    QUORVANE_TEXT("window", "只能与方格 100 配对消去的方格太多，方格 100 轮不过来");
inline constexpr const char* kLostNoRemovalOrder =
    QUORVANE_TEXT("window", "无论方格怎样排列，都没有能消去全部方格的先后次序");
inline constexpr const char* kLostNoWinningLine =
    QUORVANE_TEXT("window", "所有走法（包括只对调不消去的）都已试过，没有一种能消完");

// The replay panel.
inline constexpr const char* kPanelStop = QUORVANE_TEXT("window", "终止演示");
inline constexpr const char* kPanelPause = QUORVANE_TEXT("window", "暂停演示");
inline constexpr const char* kPanelResume = QUORVANE_TEXT("window", "继续演示");
inline constexpr const char* kPanelExit = QUORVANE_TEXT("window", "退出程序");

// The step box's name as a screen reader reads it.
inline constexpr const char* kStepBoxName = QUORVANE_TEXT("window", "步骤");

} // namespace ui::texts
