/*
 * Turns HTML into plain text in one pass without building a tree. helpText walks the bytes, sends
 * tags to line breaks and other characters to a TextBuilder, which alone decides where spaces and
 * line ends go. References are decoded to UTF-8 first and then take the same route as ordinary
 * characters. Unknown tags vanish, while their contents stay.
 */
#include "platform/win32/HelpText.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstdlib>

namespace platform::win32 {

namespace {

// Writes one code point as one to four bytes, the lead byte giving the count: 0x30A2 becomes E3 82
// A2. Codes from 0x110000 up add nothing.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The character a reference such as "&amp;" or "&#x30A2;" stands for; none if it
// is not one we know, and then it stays as written.
bool decodeReference(std::string_view name, std::string& out) {
    struct Named {
        std::string_view name;
        std::uint32_t code;
    };
    static constexpr std::array<Named, 6> named{
        {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}, {"nbsp", ' '}}};
    for (const Named& n : named)
        if (name == n.name) {
            appendUtf8(out, n.code);
            return true;
        }
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    // Eight digits at most keep the value within 32 bits, so strtoul cannot overflow.
    if (digits.empty() || digits.size() > 8) return false;
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // A stop before the end means a character that is no digit in this base, as in "#12a".
    if (*end != '\0' || code == 0 || code >= 0x110000) return false;
    appendUtf8(out, std::uint32_t(code));
    return true;
}

// Reads up to the first character that is no letter or digit: "P class=x" gives "p", "/UL" gives
// "ul", "br/" gives "br". A comment's "!--" gives an empty name, which matches no tag.
std::string lowerName(std::string_view tag) {
    std::string name;
    std::size_t i = tag.starts_with('/') ? 1 : 0;
    for (; i < tag.size() && std::isalnum(static_cast<unsigned char>(tag[i])); ++i)
        name += char(std::tolower(static_cast<unsigned char>(tag[i])));
    return name;
}

class TextBuilder {
public:
    void text(char c) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
            // The space is only noted and gets written when a visible character follows on the
            // same line, so no line starts or ends with one.
            pendingSpace_ = true;
            return;
        }
        if (pendingSpace_ && !atLineStart()) out_ += ' ';
        pendingSpace_ = false;
        out_ += c;
    }
    void raw(std::string_view s) {
        // Bytes of a multi-byte character are never white space to text(), so they pass unchanged;
        // a decoded space collapses like any other.
        for (char c : s)
            text(c);
    }
    // Ends the current line; `blank` leaves an empty line after it.
    void lineBreak(bool blank) {
        pendingSpace_ = false;
        // Breaks before the first text are dropped, so the page never opens with empty lines.
        if (out_.empty()) return;
        if (!atLineStart()) out_ += "\r\n";
        // Repeated calls add nothing: after "Title", both the closing h1 and the next opening p
        // ask for a blank line, and only one appears.
        if (blank && !out_.ends_with("\r\n\r\n")) out_ += "\r\n";
    }
    std::string finish() {
        while (out_.ends_with("\r\n"))
            out_.resize(out_.size() - 2);
        return out_ + "\r\n";
    }

private:
    [[nodiscard]] bool atLineStart() const { return out_.empty() || out_.ends_with('\n'); }
    std::string out_;
    bool pendingSpace_ = false;
};

} // namespace

std::string helpText(std::string_view html) {
    TextBuilder out;
    bool inHead = false;
    for (std::size_t i = 0; i < html.size();) {
        const char c = html[i];
        if (c == '<') {
            const std::size_t close = html.find('>', i);
            if (close == std::string_view::npos) break;
            const std::string_view tag = html.substr(i + 1, close - i - 1);
            i = close + 1;
            const std::string name = lowerName(tag);
            const bool ending = tag.starts_with('/');
            // lowerName drops the slash, so `ending` tells the closing tag from the opening one.
            if (name == "head") inHead = !ending;
            if (inHead) continue;
            if (name == "h1" || name == "h2" || name == "h3" || name == "p" || name == "ul" ||
                name == "ol")
                out.lineBreak(true);
            else if (name == "br" || name == "div" || name == "tr")
                out.lineBreak(false);
            else if (name == "li" && !ending) {
                out.lineBreak(false);
                out.raw("・");
            }
            continue;
        }
        if (inHead) {
            ++i;
            continue;
        }
        if (c == '&') {
            const std::size_t semi = html.find(';', i);
            std::string decoded;
            // A semicolon further off than any known reference needs is ignored; "&#x10FFFF;" has
            // it at distance 9. The ampersand then goes out as written.
            if (semi != std::string_view::npos && semi - i <= 10 &&
                decodeReference(html.substr(i + 1, semi - i - 1), decoded)) {
                out.raw(decoded);
                i = semi + 1;
                continue;
            }
        }
        out.text(c);
        ++i;
    }
    return out.finish();
}

} // namespace platform::win32
