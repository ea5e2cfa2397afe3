/*
 * Gathers the captions of three form designs and the whole help file, and requires each to convert
 * from UTF-8 to code page 932 through iconv. The converter is first tried on one character that
 * must pass and one that must fail, so a check that always gives the same answer is noticed.
 */
#include "core/Form1.h"
#include "core/Form3.h"
#include "ui/Form2.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Whether the text survives a round through code page 932, the encoding the
// Japanese texts are meant to be held in.
bool representableInCp932(const std::string& utf8) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // Without a CP932 converter every text counts as unrepresentable, and the test's known-good
    // character fails too.
    if (cd == iconv_t(-1)) return false;
    // A CP932 character takes at most two bytes and a UTF-8 one at least one, so twice the input
    // length cannot run out.
    std::string in = utf8, out(utf8.size() * 2 + 8, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size(), outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != std::size_t(-1);
    iconv_close(cd);
    return ok && inLeft == 0;
}

std::vector<std::string> textsOf(const platform::FormDesign& d) {
    std::vector<std::string> texts{d.caption};
    for (const auto& m : d.menus)
        texts.push_back(m.caption);
    for (const auto& c : d.controls) {
        // Controls of other kinds add nothing to the list; a new kind that shows text needs its
        // own line here.
        if (const auto* l = std::get_if<platform::LabelDesign>(&c)) texts.push_back(l->caption);
        if (const auto* b = std::get_if<platform::CommandButtonDesign>(&c))
            texts.push_back(b->caption);
    }
    return texts;
}

} // namespace

TEST(Texts, EveryTextAUserSeesIsRepresentableInCodePage932) {
    std::vector<std::string> texts;
    for (const auto* d : {&core::Form1::design(), &core::Form3::design(), &ui::Form2::design()})
        for (const std::string& t : textsOf(*d))
            texts.push_back(t);
    std::ifstream help(QUORVEL_HELP_FILE);
    ASSERT_TRUE(help);
    std::stringstream content;
    content << help.rdbuf();
    texts.push_back(content.str());
    EXPECT_TRUE(representableInCp932("\xE3\x81\x82")); // the check itself works
    EXPECT_FALSE(representableInCp932("\xF0\x9F\x98\x80"));
    for (const std::string& t : texts)
        EXPECT_TRUE(representableInCp932(t)) << t.substr(0, 60);
}
