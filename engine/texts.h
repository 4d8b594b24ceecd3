// The player-facing texts of the rules and the replay, their catalogue, and the maker's details.
#pragma once

#include "engine/version.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

// Marks a source text for Qt's lupdate, which the build runs with
// -tr-function-alias QT_TRANSLATE_NOOP+=QUORVANE_TEXT; to the compiler it is the text itself.
// The Chinese texts are the source texts: they are what the program shows untranslated.
#define QUORVANE_TEXT(context, text) text

namespace engine::texts {

// The maker's details are placeholders under a reserved example domain; each exists once here.
inline constexpr std::string_view kMakerWebAddress = "http://www.talbrisk.example";
inline constexpr std::string_view kReleasePagePath = "/info.asp?id=108";
inline constexpr std::string_view kMakerMessengerNumber = "00000000";
inline constexpr std::string_view kMakerEmail = "author@talbrisk.example";

inline constexpr std::string_view kProgramName = "Talbrisk·Quorvane";
inline constexpr std::string_view kProgramVersion = kShownVersion; // from the build

// The translation context of every text in this file and of the solutions' captions.
inline constexpr const char* kContext = "game";

// ---- Source texts --------------------------------------------------------------------------
// Placeholders %1..%9 are filled by format(); numbers are always formatted by the program.

inline constexpr std::string_view kAlreadySelected =
    QUORVANE_TEXT("game", "您已选定了该目标，请选定其他目标！(右键取消该目标)");
inline constexpr std::string_view kCannotSwap =
    QUORVANE_TEXT("game", "两者不能对调。对调的范围是纵横方格（详细请右键查询规则）");
//: %1 is the sum of the move, e.g. "91 + 11 = 102(2)".
inline constexpr std::string_view kResultGone =
    QUORVANE_TEXT("game", "%1(该结果数值对应的方格已经不存在)");
inline constexpr std::string_view kVictoryFlash = QUORVANE_TEXT("game", "王者归来，横扫全军");
inline constexpr std::string_view kConfirmNewGame = QUORVANE_TEXT(
    "game", "您确定要开始新游戏吗？如果只是想结束游戏和获得最终成绩，那么可以执行【终止清算】命令");
//: The settlement report. %1 moves made, %2 of them removed a tile, %3 tiles removed, %4 tiles
//: left, %5 the time used, %6 the time per removed tile (durations as "1.5 s").
inline constexpr std::string_view kReport = QUORVANE_TEXT(
    "game", "总共走了 %1 步，其中消掉方格的有 %2 步，您总共消去了 %3 个方格，台面还有 %4 "
            "个方格。\r\n\r\n所用时间：%5 平均单耗 %6");
//: The paragraph that ends the report of a won game.
inline constexpr std::string_view kVictoryLine =
    QUORVANE_TEXT("game", "您已消去全部方格，获得了最终的胜利！！！");
// The average per removed tile when no tile was removed: there is nothing to divide by.
inline constexpr std::string_view kNoAverage = QUORVANE_TEXT("game", "无（未消去方格）");
//: Durations: %1 is a number such as 1.5.
inline constexpr std::string_view kMilliseconds = QUORVANE_TEXT("game", "%1 毫秒");
inline constexpr std::string_view kSeconds = QUORVANE_TEXT("game", "%1 秒");
inline constexpr std::string_view kMinutes = QUORVANE_TEXT("game", "%1 分");
inline constexpr std::string_view kHours = QUORVANE_TEXT("game", "%1 时");
inline constexpr std::string_view kDays = QUORVANE_TEXT("game", "%1 天");
inline constexpr std::string_view kWeeks = QUORVANE_TEXT("game", "%1 周");
inline constexpr std::string_view kMonths = QUORVANE_TEXT("game", "%1 月");
inline constexpr std::string_view kQuarters = QUORVANE_TEXT("game", "%1 季");
inline constexpr std::string_view kYears = QUORVANE_TEXT("game", "%1 年");

inline constexpr std::string_view kAlreadyReplaying =
    QUORVANE_TEXT("game", "当前正在演示中，请先终止当前演示再开始新的演示！");
//: %1 is the line number, %2 the line as written.
inline constexpr std::string_view kOutOfRange =
    QUORVANE_TEXT("game", "第 %1 步出错(数字超出范围，最小值 1；最大值 100)：%2\r\n\r\n"
                          "请问是否继续自动演示？(继续则忽略此步)");
//: %1 is the line number, %2 the line as written.
inline constexpr std::string_view kTileMissing = QUORVANE_TEXT(
    "game", "第 %1 步出错(数字不存在)：%2\r\n\r\n请问是否继续自动演示？(继续则忽略此步)");
//: %1 is the maker's messenger service, %2 the number there, %3 an e-mail address.
inline constexpr std::string_view kInstructions = QUORVANE_TEXT(
    "game",
    "请先复制类似这样格式的文本到剪辑板：\r\n\r\n1,91\r\n91,11\r\n91,12\r\n91,13\r\n\r\n"
    "然后再到步骤编辑框中按下 Ctrl + B 组合键，就可以演示您自定义的走法了\r\n\r\n"
    "PS：当您的走法也成功消掉全部时，欢迎联系%1（%2）或发送邮件（%3）将您的走法步骤以及"
    "个人信息通知作者，作者将在下一个版本录入您的走法到成功走法库中，供展示给其他玩者观摩！");
//: The title after undo. %1 is the number of the move taken back, %2 the move as the step log
//: writes it, e.g. "33,56".
inline constexpr std::string_view kUndone = QUORVANE_TEXT("game", "已撤销第 %1 步：%2");
//: The title after redo. %1 is the number of the move played again, %2 the move, e.g. "33,56".
inline constexpr std::string_view kRedone = QUORVANE_TEXT("game", "已重做第 %1 步：%2");
//: The paragraph that ends the report of a game in which the player had help. %1 undos, %2
//: hints, %3 moves played by "finish the game".
inline constexpr std::string_view kHelpLine =
    QUORVANE_TEXT("game", "本局得到的帮助：撤销 %1 次，提示 %2 次，演示余下走法 %3 步。");
//: The maker's instant messenger service.
inline constexpr std::string_view kMakerMessenger = QUORVANE_TEXT("game", "Talbrisk 即时通");

// ---- The catalogue -------------------------------------------------------------------------
// The texts as the program shows them. They start as the source texts above; the window layer
// translates them all once at start-up, before any text is made.

enum class TextId {
    AlreadySelected,
    CannotSwap,
    ResultGone,
    VictoryFlash,
    ConfirmNewGame,
    Report,
    VictoryLine,
    NoAverage,
    Milliseconds,
    Seconds,
    Minutes,
    Hours,
    Days,
    Weeks,
    Months,
    Quarters,
    Years,
    AlreadyReplaying,
    OutOfRange,
    TileMissing,
    Instructions,
    MakerMessenger,
    Undone,
    Redone,
    HelpLine,
};
inline constexpr int kTextCount = static_cast<int>(TextId::HelpLine) + 1;

std::string_view sourceText(TextId id);
const std::string& text(TextId id);

// Replaces every text by its translation, given the context and source text.
void translateCatalogue(
    const std::function<std::string(const char* context, std::string_view source)>& translate);
// Back to the source texts.
void useSourceTexts();

// The pattern with each %1..%9 replaced by the matching argument, in one pass: the arguments'
// own text is never read for placeholders. A placeholder without an argument stays as it is.
std::string format(std::string_view pattern, std::initializer_list<std::string_view> args);
inline std::string format(TextId id, std::initializer_list<std::string_view> args) {
    return format(text(id), args);
}

} // namespace engine::texts
