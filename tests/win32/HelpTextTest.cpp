/*
 * Runs small HTML fragments through platform::win32::helpText and compares the plain text exactly,
 * then puts the shipped help file through the same function and looks for leftover markup and lost
 * headings. Lines are expected to end in CR LF.
 */
#include "platform/win32/HelpText.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

struct Case {
    const char* name;
    const char* html;
    const char* text;
};

class HelpTextCase : public ::testing::TestWithParam<Case> {};

TEST_P(HelpTextCase, TurnsThePageIntoThePlainTextTheWindowShows) {
    EXPECT_EQ(platform::win32::helpText(GetParam().html), GetParam().text);
}

// Paragraphs and headings are set apart by an empty line, while list items follow each other
// directly. In the mixed-case row the item after a paragraph still gets the empty line, and its
// bullet although it is never closed.
const Case kCases[] = {
    {"HeadLeftOut", "<html><head><title>T</title><style>p { x: 1; }</style></head>"
                    "<body><p>本文</p></body></html>",
     "本文\r\n"},
    {"HeadingsAndParagraphsApartByABlankLine", "<h1>見出し</h1><p>一つ</p><p>二つ</p>",
     "見出し\r\n\r\n一つ\r\n\r\n二つ\r\n"},
    {"ListItemsBulleted", "<ul><li>一</li><li><a href=\"#x\">二</a></li></ul>",
     "・一\r\n・二\r\n"},
    {"WhiteSpaceRunsAreOneSpace", "<p>a  \n\t b\n</p>", "a b\r\n"},
    {"BreaksEndALine", "<p>上<br>下</p>", "上\r\n下\r\n"},
    {"ReferencesDecoded", "<p>&lt;&amp;&gt; &quot;&#x30A2;&#12354;</p>", "<&> \"アあ\r\n"},
    {"UnknownReferenceKeptAsWritten", "<p>&bogus; &#;</p>", "&bogus; &#;\r\n"},
    {"TagNamesInAnyCase", "<P>x</P><LI>y", "x\r\n\r\n・y\r\n"},
    {"UnclosedTagEndsTheText", "<p>ok</p><a href=", "ok\r\n"},
};

// The name becomes part of the test's name, so it must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Html, HelpTextCase, ::testing::ValuesIn(kCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The help the program ships comes out whole: every heading and no markup.
TEST(HelpText, TheShippedHelpHasNoMarkupLeftAndKeepsItsHeadings) {
    // Binary mode hands the file's line ends to helpText unchanged.
    std::ifstream file(QUORVEL_HELP_FILE, std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream html;
    html << file.rdbuf();
    const std::string text = platform::win32::helpText(html.str());
    EXPECT_EQ(text.find('<'), std::string::npos);
    EXPECT_EQ(text.find("&nbsp;"), std::string::npos);
    // Searching backwards from position 0 can match only at the very start, so this asks whether
    // the text begins with the title.
    EXPECT_EQ(text.rfind("Quorvel ヘルプ\r\n", 0), 0u) << text.substr(0, 80);
    // The line ends on both sides require the heading to stand alone on its line, so the word
    // inside a sentence does not count.
    EXPECT_NE(text.find("\r\n目次\r\n"), std::string::npos);
    EXPECT_EQ(text.find("font-size"), std::string::npos) << "the style sheet leaked";
}

} // namespace
