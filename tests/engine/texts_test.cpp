// The text catalogue of the rules and the replay, and its placeholder filler.
#include "engine/game.h"
#include "engine/texts.h"

#include <gtest/gtest.h>

namespace texts = engine::texts;
using texts::TextId;

// Guards the filler: reordered placeholders, one pass only (a player's line holding "%1" is
// shown as written, never filled again), placeholders without an argument left alone.
TEST(TextFormat, FillsNumberedPlaceholdersInOnePass) {
    struct Case {
        const char* pattern;
        std::initializer_list<std::string_view> args;
        const char* expected;
    };
    for (const Case& c : {
             Case{"第 %1 步：%2", {"3", "0,5"}, "第 3 步：0,5"},
             Case{"%2 then %1", {"a", "b"}, "b then a"},
             Case{"line %1: %2", {"7", "%1,%2"}, "line 7: %1,%2"},
             Case{"100% sure, %3 and %1", {"x"}, "100% sure, %3 and x"},
             Case{"%", {}, "%"},
         }) {
        EXPECT_EQ(texts::format(c.pattern, c.args), c.expected) << c.pattern;
    }
}

// Guards the catalogue: it starts as the Chinese source texts, which the rules use byte for
// byte; a translation reaches the composed texts with the program's own number formats; and
// going back gives the sources again.
TEST(TextCatalogue, TranslatesEveryTextAndGoesBack) {
    for (int i = 0; i < texts::kTextCount; ++i) {
        EXPECT_EQ(texts::text(TextId(i)), texts::sourceText(TextId(i))) << i;
    }
    EXPECT_EQ(texts::text(TextId::AlreadySelected), texts::kAlreadySelected);

    std::vector<std::string> contexts;
    texts::translateCatalogue([&](const char* context, std::string_view source) {
        contexts.emplace_back(context);
        if (source == texts::kSeconds) {
            return std::string("%1 s");
        }
        if (source == texts::kReport) {
            return std::string("%6 per tile; %5 in all; %1/%2/%3/%4");
        }
        return "T:" + std::string(source);
    });
    EXPECT_EQ(contexts.size(), static_cast<std::size_t>(texts::kTextCount));
    EXPECT_EQ(contexts.front(), texts::kContext);
    EXPECT_EQ(engine::formatDuration(1500), "1.5 s");
    EXPECT_EQ(engine::settlementReport({3, 2, 2}, 98, 3000),
              "1.5 s per tile; 3 s in all; 3/2/2/98");
    EXPECT_EQ(texts::text(TextId::CannotSwap), "T:" + std::string(texts::kCannotSwap));

    texts::useSourceTexts();
    EXPECT_EQ(engine::formatDuration(1500), "1.5 秒");
    for (int i = 0; i < texts::kTextCount; ++i) {
        EXPECT_EQ(texts::text(TextId(i)), texts::sourceText(TextId(i))) << i;
    }
}
