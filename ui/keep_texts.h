// The player-facing texts of the kept game and the records (Chinese source texts, context
// "window").
#pragma once

#include "engine/texts.h"

namespace ui::texts {

inline constexpr const char* kMenuRecords = QUORVANE_TEXT("window", "成绩...");

//: %1 is the number of moves of the game brought back.
inline constexpr const char* kGameRestored =
    QUORVANE_TEXT("window", "已恢复上次未完的一局：第 %1 步");
//: %1 is the path the unreadable file was moved to.
inline constexpr const char* kGameNotRestored =
    QUORVANE_TEXT("window", "上次未完的一局无法恢复，已从新局开始（原文件已移到 %1）");
//: %1 is the path the unreadable records file was moved to.
inline constexpr const char* kRecordsNotRead =
    QUORVANE_TEXT("window", "成绩文件无法读取，已从头记录（原文件已移到 %1）");
inline constexpr const char* kSecondCopy =
    QUORVANE_TEXT("window", "游戏已在另一个窗口中运行：本窗口的这一局不会保存，也不记成绩");

//: The records box. %1 games played, %2 games won, %3 and %4 the two groups (kRecordsGroup).
inline constexpr const char* kRecordsBox =
    QUORVANE_TEXT("window", "成绩\r\n\r\n共玩 %1 局，获胜 %2 局。\r\n\r\n未用帮助的局：\r\n%3"
                            "\r\n\r\n用过帮助（撤销、提示或代走）的局：\r\n%4");
//: One group of the records box: %1 most tiles removed in a game, %2 the best time per removed
//: tile, %3 the fastest win, %4 the fewest moves of a win.
inline constexpr const char* kRecordsGroup =
    QUORVANE_TEXT("window", "一局最多消去：%1\r\n每格最短用时：%2\r\n最快获胜：%3\r\n"
                            "最少步数获胜：%4");
//: %1 is a number of tiles.
inline constexpr const char* kTilesCount = QUORVANE_TEXT("window", "%1 个方格");
//: %1 is a number of moves.
inline constexpr const char* kMovesCount = QUORVANE_TEXT("window", "%1 步");
inline constexpr const char* kNoRecord = QUORVANE_TEXT("window", "（尚无）");
inline constexpr const char* kClearRecordsButton = QUORVANE_TEXT("window", "清除成绩...");
inline constexpr const char* kConfirmClearRecords =
    QUORVANE_TEXT("window", "确定要清除全部成绩吗？清除后无法找回。");

//: The title after a game that set records. %1 is kRecordUnaided or kRecordHelped, %2 the
//: records it set, joined by kRecordSeparator.
inline constexpr const char* kNewRecords = QUORVANE_TEXT("window", "新纪录（%1）：%2");
inline constexpr const char* kRecordUnaided = QUORVANE_TEXT("window", "未用帮助");
inline constexpr const char* kRecordHelped = QUORVANE_TEXT("window", "用过帮助");
inline constexpr const char* kRecordSeparator = QUORVANE_TEXT("window", "；");
//: %1 is a number of tiles.
inline constexpr const char* kRecordMostRemoved = QUORVANE_TEXT("window", "一局最多消去 %1 个方格");
//: %1 is a time such as "2.5秒".
inline constexpr const char* kRecordBestPace = QUORVANE_TEXT("window", "每格最短用时 %1");
//: %1 is a time.
inline constexpr const char* kRecordFastestWin = QUORVANE_TEXT("window", "最快获胜 %1");
//: %1 is a number of moves.
inline constexpr const char* kRecordFewestMoves = QUORVANE_TEXT("window", "最少 %1 步获胜");

} // namespace ui::texts
