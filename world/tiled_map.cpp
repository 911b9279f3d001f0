/*
 * Reads a Tiled map in TMX or JSON form into a TextMap and writes a TextMap as TMX. Reading runs
 * in stages: the bytes are checked as UTF-8, a small XML or JSON reader builds a flat vector of
 * nodes, a converter for that format fills the common Model, and levelFromModel applies the level
 * rules and packs the cells. The stages share one Failure, which puts the reason in the caller's
 * string, and the first failure ends the run. Tiles are recognised by their "legend" property, not
 * by their number, so the tileset in a file may be ordered differently from the one written here.
 */
#include "world/tiled_map.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "world/level_pack.h"
#include "world/printable.h"

namespace bd {

namespace {

// Indexed by layer number (kGround, kMiddle, kTop). Reading matches layer names against these
// exactly, and writing uses the same strings.
const char* const kLayerNames[kLayers] = {"ground", "middle", "top"};

// How far the readers go: nesting, elements or values, and the names and texts in them.
constexpr int kMaxDepth = 24;
// In JSON each cell is a value of its own, so a full map needs 18 * 13 * 3 = 702 of them for its
// cells alone; the rest of the room is for tilesets and properties.
constexpr size_t kMaxNodes = 40000;
// Attributes of one element, members of one object (Tiled writes a few dozen at most): their
// names are compared with each other.
constexpr size_t kMaxMembers = 256;
// A tile id in a file (a global one with its four flag bits included) is below 2^32.
constexpr int64_t kGidLimit = int64_t{1} << 32;
// The top four bits of a 32-bit global tile number. 2147483649 is 0x80000001: tile 1 with one flag
// set.
constexpr uint32_t kFlipFlags = 0xF0000000u;

// ------------------------------------------------------------------ the common model

struct Property {
    // An empty type means that the file named none, which takeText accepts as string. hasValue
    // tells a missing or non-text value from an empty text.
    std::string name, type, value;
    bool hasValue = false;
    int line = 0;
};

struct Tileset {
    // Global number of the set's local tile 0. It stays -1 when the file gives none, and
    // levelFromModel then refuses the set.
    int64_t firstGid = -1;
    std::string name;
    bool external = false;
    // The tiles that name a legend character: local id, the property's value and its line.
    struct Legend {
        // Counted from 0 inside the set: with firstGid 65, global number 70 is local id 5.
        int64_t id;
        std::string value;
        int line;
    };
    std::vector<Legend> legends;
    int line = 0;
};

// One layer in a form that both formats share. The converters record even what cannot be used,
// such as other kinds, compression or chunks, so that levelFromModel can refuse it with a precise
// message.
struct Layer {
    std::string name;
    std::string kind;       // "tilelayer", or another kind of layer
    std::string encoding;   // "csv" (or none in JSON), "base64", "xml" (TMX tile elements), ...
    bool compressed = false;
    bool chunks = false;
    int64_t width = -1, height = -1;
    // Cells row by row from the top, as they stand in the file. gidLines runs in step with it: the
    // same index gives the line of that number.
    std::vector<int64_t> gids;
    std::vector<int> gidLines;
    int line = 0;
    int dataLine = 0;
};

// What the level needs from either format. Sizes of -1 mean that the file did not give them;
// nothing here has been checked against the level rules yet.
struct Model {
    std::string orientation;
    bool infinite = false;
    int64_t width = -1, height = -1;
    std::vector<Property> properties;
    std::vector<Tileset> tilesets;
    std::vector<Layer> layers;
    int line = 1;
};

// Writes into the caller's string through a reference, so it can be passed as const. fail returns
// 0, which serves as failure for functions returning int and for those returning bool. Messages
// quote names from the file, hence the pass through printable.
struct Failure {
    std::string& error;
    int fail(int line, const std::string& what) const {
        error = "line " + std::to_string(line) + ": " + printable(what);
        return 0;
    }
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Whether the bytes are UTF-8 without control characters other than tab, line feed and return.
bool plainUtf8(const char* s, size_t n, size_t& badAt) {
    for (size_t i = 0; i < n;) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // Set before each check, so after a failure it points at the first byte of the bad
        // sequence and readTiledMap can count the lines up to it.
        badAt = i;
        if (c < 0x80) {
            if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7f) return false;
            ++i;
            continue;
        }
        // The lead byte gives the number of bytes that follow. C0, C1, F5 and above, and a stray
        // continuation byte all give -1, since none of them can start a valid sequence.
        const int more = c >= 0xC2 && c <= 0xDF ? 1 : c >= 0xE0 && c <= 0xEF ? 2 : c >= 0xF0 && c <= 0xF4 ? 3 : -1;
        // The second test catches a sequence cut off by the end of the text, so the loop below
        // cannot read past it.
        if (more < 0 || n - i <= static_cast<size_t>(more)) return false;
        uint32_t cp = c & (more == 1 ? 0x1F : more == 2 ? 0x0F : 0x07);
        for (int k = 1; k <= more; ++k) {
            const unsigned char d = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Refuses overlong forms, values past U+10FFFF and surrogates. E0 80 AF decodes to 0x2F,
        // which is below 0x800 and so should have been a single byte.
        if ((more == 2 && cp < 0x800) || (more == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp < 0xE000))
            return false;
        // U+0080 to U+009F are control characters too, though they take two bytes: C2 85 is
        // refused here.
        if (cp >= 0x80 && cp < 0xA0) return false;
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}

// Expects a valid code point; both callers rule out zero, surrogates and values past U+10FFFF
// first. U+00E9 takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A whole decimal number of at most 12 digits, or -1.
int64_t wholeNumber(const std::string& s) {
    // Twelve digits fit an int64_t with room to spare, so the sum below cannot overflow. Signs and
    // spaces are refused, while "007" gives 7.
    if (s.empty() || s.size() > 12) return -1;
    int64_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// ------------------------------------------------------------------ XML

struct XmlNode {
    // One element. Children are indices into the reader's vector rather than pointers, because
    // that vector moves its nodes as it grows.
    std::string name;
    std::vector<std::pair<std::string, std::string>> attrs;
    // All the text directly inside the element, joined across child elements and comments.
    // textLine is the line where the first piece starts, 0 while there is none.
    std::string text;
    int line = 0;
    int textLine = 0;
    std::vector<int> children;

    // Tells an absent attribute (nullptr) from an empty one. The pointer leads into attrs, so it
    // holds only until attributes are added.
    const std::string* attr(const char* key) const {
        for (const auto& a : attrs)
            if (a.first == key) return &a.second;
        return nullptr;
    }
};

// Reads the part of XML that maps need, without recursion: `open` is the stack of elements not yet
// closed. Each turn of the main loop consumes either a run of text or one tag.
class XmlReader {
public:
    XmlReader(const char* text, size_t size, const Failure& f) : s_(text), n_(size), f_(f) {}

    // The element tree, the root first. 1, or 0 with the reason.
    int read(std::vector<XmlNode>& nodes) {
        if (n_ >= 3 && std::memcmp(s_, "\xEF\xBB\xBF", 3) == 0) p_ = 3;
        // Indices of the open elements, innermost last. Indices stay right when a push to nodes
        // moves its storage.
        std::vector<int> open;
        bool rootSeen = false;
        while (p_ < n_) {
            if (s_[p_] != '<') {
                const size_t start = p_;
                while (p_ < n_ && s_[p_] != '<') ++p_;
                // Outside the root only white space may stand, such as the line break after the
                // XML declaration.
                if (open.empty()) {
                    for (size_t i = start; i < p_; ++i)
                        if (!isSpace(s_[i])) return f_.fail(lineAt(i), "text outside the map element");
                    continue;
                }
                XmlNode& node = nodes[static_cast<size_t>(open.back())];
                if (node.textLine == 0) node.textLine = lineAt(start);
                // decode has already set the reason, so only the 0 is passed on.
                if (!decode(start, p_, node.text)) return 0;
                continue;
            }
            const int line = lineAt(p_);
            // The order of these tests matters: a comment also begins with "<!", so it has to be
            // recognised before declarations are refused, and the plain '<' of an element comes
            // last.
            if (startsWith("<?")) {
                if (!skipPast("?>")) return f_.fail(line, "a processing instruction that never ends");
            } else if (startsWith("<!--")) {
                if (!skipPast("-->")) return f_.fail(line, "a comment that never ends");
            } else if (startsWith("<!")) {
                // With no DOCTYPE there are no entities defined by the file, so decode needs to
                // know only the five standard names and the numeric references.
                return f_.fail(line, "a declaration (DOCTYPE, CDATA) that this reader does not take");
            } else if (startsWith("</")) {
                p_ += 2;
                std::string name;
                if (!readName(name)) return f_.fail(line, "a closing tag without a name");
                skipSpaces();
                if (p_ >= n_ || s_[p_] != '>') return f_.fail(line, "a closing tag not closed by '>'");
                ++p_;
                // Elements must close in reverse order of opening, so the name is compared with
                // the innermost open one alone.
                if (open.empty() || nodes[static_cast<size_t>(open.back())].name != name)
                    return f_.fail(line, "</" + name + "> closes no open element of that name");
                open.pop_back();
            } else {
                ++p_;
                if (open.empty() && rootSeen) return f_.fail(line, "a second element after the map element");
                // Tested before the tag is read: with 24 elements open, a further one is refused
                // even if it would close itself.
                if (open.size() >= static_cast<size_t>(kMaxDepth)) return f_.fail(line, "elements nested too deep");
                if (nodes.size() >= kMaxNodes) return f_.fail(line, "too many elements");
                XmlNode node;
                node.line = line;
                if (!readName(node.name)) return f_.fail(line, "a '<' that starts no element");
                bool empty = false;
                for (;;) {
                    // White space must come before an attribute but not before '>' or '/'. So <a
                    // b="1"/> is fine, while a second attribute placed right after a closing quote
                    // is malformed.
                    const bool spaced = skipSpaces();
                    if (p_ >= n_) return f_.fail(line, "the tag <" + node.name + "> never ends");
                    if (s_[p_] == '>') {
                        ++p_;
                        break;
                    }
                    if (s_[p_] == '/') {
                        if (p_ + 1 >= n_ || s_[p_ + 1] != '>') return f_.fail(lineAt(p_), "a '/' not followed by '>'");
                        p_ += 2;
                        empty = true;
                        break;
                    }
                    std::string key, value;
                    if (!spaced || !readName(key)) return f_.fail(lineAt(p_), "a malformed attribute in <" + node.name + ">");
                    skipSpaces();
                    if (p_ >= n_ || s_[p_] != '=') return f_.fail(lineAt(p_), "attribute " + key + " without '='");
                    ++p_;
                    skipSpaces();
                    if (p_ >= n_ || (s_[p_] != '"' && s_[p_] != '\'')) return f_.fail(lineAt(p_), "attribute " + key + " without a quoted value");
                    const char quote = s_[p_++];
                    const size_t start = p_;
                    while (p_ < n_ && s_[p_] != quote) {
                        // XML allows no bare '<' in a value. Stopping here also reports a
                        // forgotten closing quote near its place instead of at the end of the
                        // file.
                        if (s_[p_] == '<') return f_.fail(lineAt(p_), "a '<' inside the value of " + key);
                        ++p_;
                    }
                    if (p_ >= n_) return f_.fail(line, "the value of " + key + " never ends");
                    if (!decode(start, p_, value)) return 0;
                    ++p_;
                    // Looked up before the new attribute is added, in a plain search over those
                    // already there. The limit below keeps the total work of these searches small.
                    if (node.attr(key.c_str()) != nullptr) return f_.fail(line, "attribute " + key + " given twice");
                    if (node.attrs.size() >= kMaxMembers) return f_.fail(line, "too many attributes in <" + node.name + ">");
                    node.attrs.emplace_back(std::move(key), std::move(value));
                }
                const int index = static_cast<int>(nodes.size());
                // The parent learns the index the node is about to get, so the children lists stay
                // in document order.
                if (!open.empty()) nodes[static_cast<size_t>(open.back())].children.push_back(index);
                nodes.push_back(std::move(node));
                rootSeen = true;
                // A self-closing element expects no closing tag, so it never goes on the stack.
                if (!empty) open.push_back(index);
            }
        }
        if (!open.empty()) return f_.fail(lineAt(n_), "<" + nodes[static_cast<size_t>(open.back())].name + "> is never closed");
        if (!rootSeen) return f_.fail(1, "no element at all");
        return 1;
    }

private:
    bool startsWith(const char* word) const {
        const size_t l = std::strlen(word);
        return n_ - p_ >= l && std::memcmp(s_ + p_, word, l) == 0;
    }
    bool skipPast(const char* end) {
        const size_t l = std::strlen(end);
        // Starts behind the two opening characters, so the '?' of "<?" cannot also serve as the
        // '?' of "?>".
        for (size_t i = p_ + 2; i + l <= n_; ++i)
            if (std::memcmp(s_ + i, end, l) == 0) {
                p_ = i + l;
                return true;
            }
        return false;
    }
    bool skipSpaces() {
        const size_t start = p_;
        while (p_ < n_ && isSpace(s_[p_])) ++p_;
        return p_ > start;
    }
    bool readName(std::string& out) {
        const size_t start = p_;
        auto first = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':'; };
        auto rest = [&](char c) { return first(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; };
        if (p_ >= n_ || !first(s_[p_])) return false;
        while (p_ < n_ && rest(s_[p_]) && p_ - start < 64) ++p_;
        // The loop stops after 64 characters; if the name still goes on, it is refused rather than
        // split in two.
        if (p_ < n_ && rest(s_[p_])) return false;  // a name longer than any of Tiled's
        out.assign(s_ + start, p_ - start);
        return true;
    }
    // The text between a and b with its character references decoded, appended to out.
    bool decode(size_t a, size_t b, std::string& out) {
        // The raw length is a fair upper bound, because a reference is longer than what it stands
        // for: "&lt;" is four bytes for one. The sum includes text already gathered for the same
        // element.
        if (out.size() + (b - a) > kTiledFileMax) return f_.fail(lineAt(a), "text too long");
        for (size_t i = a; i < b; ++i) {
            if (s_[i] != '&') {
                out += s_[i];
                continue;
            }
            // Looks for the ';' over a short stretch only, leaving at most 11 characters between
            // '&' and ';'. The longest needed, "#x10FFFF", has 8. A lone '&' thus fails at once
            // instead of running to a distant ';'.
            size_t end = i + 1;
            while (end < b && end - i < 12 && s_[end] != ';') ++end;
            if (end >= b || s_[end] != ';') return f_.fail(lineAt(i), "a '&' that starts no character reference");
            const std::string ref(s_ + i + 1, end - i - 1);
            if (ref == "lt") out += '<';
            else if (ref == "gt") out += '>';
            else if (ref == "amp") out += '&';
            else if (ref == "quot") out += '"';
            else if (ref == "apos") out += '\'';
            else if (ref.size() >= 2 && ref[0] == '#') {
                uint32_t cp = 0;
                const bool hex = ref[1] == 'x';
                // Skips "#" or "#x". The size test that follows catches "&#x;", which has no
                // digits.
                size_t k = hex ? 2 : 1;
                if (k >= ref.size()) return f_.fail(lineAt(i), "&" + ref + "; is no character");
                for (; k < ref.size(); ++k) {
                    const char c = ref[k];
                    int d = c >= '0' && c <= '9' ? c - '0' : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                           : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                    // Testing the value before it grows keeps the 32 bits from wrapping: at most
                    // 0x10FFFF * 16 + 15 is reached, and the next digit or the test after the loop
                    // refuses it.
                    if (d < 0 || cp > 0x10FFFF) return f_.fail(lineAt(i), "&" + ref + "; is no character");
                    cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(d);
                }
                // Control characters other than zero pass here, so "&#10;" gives a line feed.
                // Whether one may stand in a title or note is decided by takeText.
                if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000))
                    return f_.fail(lineAt(i), "&" + ref + "; is no character");
                appendUtf8(out, cp);
            } else {
                return f_.fail(lineAt(i), "&" + ref + "; is not a character reference this reader knows");
            }
            // Leaves i on the ';', and the loop's own step moves past it.
            i = end;
        }
        return true;
    }
    // The line of position at (positions asked for never go back by much: counted from the last).
    int lineAt(size_t at) {
        // Going back means counting again from the top. Positions mostly move forward, so the
        // whole text is counted about once, not once per tag.
        if (at < counted_) {
            counted_ = 0;
            line_ = 1;
        }
        for (; counted_ < at && counted_ < n_; ++counted_)
            if (s_[counted_] == '\n') ++line_;
        return line_;
    }

    // The text is not copied and the Failure is held by reference, so both must outlive the
    // reader.
    const char* s_;
    size_t n_;
    size_t p_ = 0;
    const Failure& f_;
    size_t counted_ = 0;
    int line_ = 1;
};

// An attribute as a whole number, -1 when absent; false (and the reason) when it is not one.
bool xmlNumber(const XmlNode& node, const char* key, int64_t& out, const Failure& f) {
    const std::string* v = node.attr(key);
    // Stands for "absent" and is no error here; each caller decides whether it can do without the
    // number.
    out = -1;
    if (v == nullptr) return true;
    out = wholeNumber(*v);
    if (out < 0) {
        f.fail(node.line, std::string("<") + node.name + "> " + key + "=\"" + *v + "\" is not a whole number");
        return false;
    }
    return true;
}

// An absent attribute and an empty one look alike here. Where the difference counts, as for
// "source" or "compression", the code asks attr directly.
std::string xmlText(const XmlNode& node, const char* key) {
    const std::string* v = node.attr(key);
    return v == nullptr ? std::string() : *v;
}

void xmlProperties(const std::vector<XmlNode>& nodes, const XmlNode& props, std::vector<Property>& out) {
    for (int c : props.children) {
        const XmlNode& p = nodes[static_cast<size_t>(c)];
        if (p.name != "property") continue;
        Property prop;
        prop.line = p.line;
        prop.name = xmlText(p, "name");
        prop.type = xmlText(p, "type");
        // Three cases: a value attribute wins; without one and without child elements the
        // element's own text is the value, perhaps an empty one; with child elements hasValue
        // stays false and takeText refuses the property.
        if (const std::string* v = p.attr("value")) {
            prop.value = *v;
            prop.hasValue = true;
        } else if (p.children.empty()) {
            prop.value = p.text;  // a text of several lines is written as the element's text
            prop.hasValue = true;
        }
        out.push_back(std::move(prop));
    }
}

// Needs the result of a successful read, which guarantees nodes[0]. It collects and checks the
// form of numbers; names, sizes and tiles are judged later in levelFromModel.
int modelFromXml(const std::vector<XmlNode>& nodes, Model& m, const Failure& f) {
    const XmlNode& map = nodes[0];
    if (map.name != "map") return f.fail(map.line, "the file's element is <" + map.name + ">, not a Tiled <map>");
    m.line = map.line;
    m.orientation = xmlText(map, "orientation");
    m.infinite = xmlText(map, "infinite") == "1";
    if (!xmlNumber(map, "width", m.width, f) || !xmlNumber(map, "height", m.height, f)) return 0;
    for (int c : map.children) {
        const XmlNode& e = nodes[static_cast<size_t>(c)];
        if (e.name == "properties") {
            xmlProperties(nodes, e, m.properties);
        } else if (e.name == "tileset") {
            Tileset t;
            t.line = e.line;
            t.name = xmlText(e, "name");
            // A set kept in its own file gives only a source attribute here. The flag lets
            // levelFromModel refuse it by name rather than report its tiles as unknown one by one.
            t.external = e.attr("source") != nullptr;
            if (!xmlNumber(e, "firstgid", t.firstGid, f)) return 0;
            for (int tc : e.children) {
                const XmlNode& tile = nodes[static_cast<size_t>(tc)];
                if (tile.name != "tile") continue;
                int64_t id = -1;
                if (!xmlNumber(tile, "id", id, f)) return 0;
                if (id < 0) return f.fail(tile.line, "a <tile> without its id");
                for (int pc : tile.children) {
                    const XmlNode& props = nodes[static_cast<size_t>(pc)];
                    if (props.name != "properties") continue;
                    std::vector<Property> list;
                    xmlProperties(nodes, props, list);
                    // Two legends on one tile are both kept, so that levelFromModel can see the
                    // duplicate. A legend without a value arrives as an empty string and is
                    // refused there.
                    for (const Property& p : list)
                        if (p.name == "legend") t.legends.push_back({id, p.value, p.line});
                }
            }
            m.tilesets.push_back(std::move(t));
        } else if (e.name == "layer") {
            Layer l;
            l.kind = "tilelayer";
            l.line = e.line;
            l.name = xmlText(e, "name");
            if (!xmlNumber(e, "width", l.width, f) || !xmlNumber(e, "height", l.height, f)) return 0;
            const XmlNode* data = nullptr;
            for (int dc : e.children)
                if (nodes[static_cast<size_t>(dc)].name == "data") {
                    // Keeps a second <data> from silently replacing the first.
                    if (data != nullptr) return f.fail(nodes[static_cast<size_t>(dc)].line, "layer " + l.name + " has two <data>");
                    data = &nodes[static_cast<size_t>(dc)];
                }
            if (data == nullptr) return f.fail(l.line, "layer " + l.name + " has no <data>");
            l.dataLine = data->line;
            // Without an encoding attribute the cells are written as elements. The word "xml" then
            // appears in levelFromModel's message.
            l.encoding = data->attr("encoding") == nullptr ? "xml" : *data->attr("encoding");
            l.compressed = data->attr("compression") != nullptr;
            for (int dc : data->children)
                if (nodes[static_cast<size_t>(dc)].name == "chunk") l.chunks = true;
            // Other encodings are not an error yet: the layer goes on with no cells, and
            // levelFromModel says which format to choose.
            if (l.encoding == "csv" && !l.compressed) {
                // Numbers separated by commas, line breaks and spaces allowed around them.
                const std::string& t = data->text;
                int line = data->textLine;
                size_t i = 0;
                // True at the start and after a comma. In "0,,5" the 0 clears it, the first comma
                // sets it and the second finds it set: an empty cell. In "0 5" it is false at the
                // 5: a missing comma.
                bool expectNumber = true;
                while (i < t.size()) {
                    const char ch = t[i];
                    if (isSpace(ch)) {
                        if (ch == '\n') ++line;
                        ++i;
                    } else if (ch == ',') {
                        if (expectNumber) return f.fail(line, "layer " + l.name + ": an empty cell in the CSV data");
                        expectNumber = true;
                        ++i;
                    } else if (ch >= '0' && ch <= '9') {
                        if (!expectNumber) return f.fail(line, "layer " + l.name + ": a comma is missing in the CSV data");
                        int64_t v = 0;
                        while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
                            v = v * 10 + (t[i] - '0');
                            // Tested after each digit, so v never exceeds ten times the limit and
                            // cannot overflow, however long the run of digits is.
                            if (v >= kGidLimit) return f.fail(line, "layer " + l.name + ": a tile number too large");
                            ++i;
                        }
                        // Bounds the memory, not the exact count: the list can reach 235 entries,
                        // one past 18 * 13. levelFromModel compares the count with the map's real
                        // size.
                        if (l.gids.size() > static_cast<size_t>(kMapMaxWidth * kMapMaxHeight))
                            return f.fail(line, "layer " + l.name + ": more cells than a map of ours has");
                        l.gids.push_back(v);
                        l.gidLines.push_back(line);
                        expectNumber = false;
                    } else {
                        return f.fail(line, "layer " + l.name + ": '" + printableChar(ch) + "' in the CSV data");
                    }
                }
                // Data with no numbers at all passes here and fails on its cell count later.
                if (expectNumber && !l.gids.empty()) return f.fail(line, "layer " + l.name + ": the CSV data ends in a comma");
            }
            m.layers.push_back(std::move(l));
        } else if (e.name == "objectgroup" || e.name == "imagelayer" || e.name == "group") {
            // Layers that hold no tiles are recorded by kind and name, so that they are refused
            // openly instead of vanishing from the level.
            Layer l;
            l.kind = e.name;
            l.line = e.line;
            l.name = xmlText(e, "name");
            m.layers.push_back(std::move(l));
        }
        // Anything else (the editor's settings) says nothing about the level.
    }
    return 1;
}

// ------------------------------------------------------------------ JSON

struct JsonValue {
    // Null is the starting kind, so reading the word null has nothing more to set.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    bool boolean = false;
    // False for a number with a fraction, an exponent or more than 15 digits; the readers of sizes
    // and tile numbers refuse those.
    bool whole = false;  // a number written without fraction or exponent, small enough to be exact
    int64_t integer = 0;
    std::string text;
    // Indices into the reader's vector, as in XmlNode. For an object, keys[i] names the value at
    // items[i], so the two lists must grow together.
    std::vector<int> items;                            // array items, or object member values
    std::vector<std::string> keys;                     // object member names, beside items
    int line = 0;
};

// Reads JSON by recursive descent. Values land in the vector in document order, each container
// ahead of what it holds, so the top value is values[0]. The position only moves forward, so lines
// are counted while white space is skipped.
class JsonReader {
public:
    JsonReader(const char* text, size_t size, const Failure& f) : s_(text), n_(size), f_(f) {}

    int read(std::vector<JsonValue>& values) {
        if (n_ >= 3 && std::memcmp(s_, "\xEF\xBB\xBF", 3) == 0) p_ = 3;
        // A first allocation only. The vector still grows beyond 64 and moves, so nothing may hold
        // a reference across a call that adds values.
        values.reserve(64);
        if (!value(values, 0)) return 0;
        skipSpaces();
        if (p_ < n_) return f_.fail(line_, "text after the end of the map");
        return 1;
    }

private:
    void skipSpaces() {
        while (p_ < n_ && isSpace(s_[p_])) {
            if (s_[p_] == '\n') ++line_;
            ++p_;
        }
    }
    bool literal(const char* word) {
        const size_t l = std::strlen(word);
        // Checks the remaining length before comparing, and moves on only after a full match, so
        // the next word can be tried at the same place.
        if (n_ - p_ < l || std::memcmp(s_ + p_, word, l) != 0) return false;
        p_ += l;
        return true;
    }
    // Reads one value into values (its index is the size before), recursing at most kMaxDepth deep.
    int value(std::vector<JsonValue>& values, int depth) {
        skipSpaces();
        // Bounds the call stack against deeply nested brackets. The outermost value has depth 0.
        if (depth > kMaxDepth) return f_.fail(line_, "values nested too deep");
        if (values.size() >= kMaxNodes) return f_.fail(line_, "too many values");
        if (p_ >= n_) return f_.fail(line_, "the file ends where a value should be");
        // Kept as an index because the recursive call below adds values and may move the storage;
        // a reference to this value would then dangle.
        const size_t index = values.size();
        values.emplace_back();
        values[index].line = line_;
        const char c = s_[p_];
        if (c == '{' || c == '[') {
            const bool object = c == '{';
            values[index].kind = object ? JsonValue::Object : JsonValue::Array;
            ++p_;
            skipSpaces();
            // The empty container is settled before the loop, so inside it a value has to follow
            // each comma. In "[1,]" the ']' is then met as the start of a value and refused.
            if (p_ < n_ && s_[p_] == (object ? '}' : ']')) {
                ++p_;
                return 1;
            }
            for (;;) {
                std::string key;
                if (object) {
                    skipSpaces();
                    if (p_ >= n_ || s_[p_] != '"') return f_.fail(line_, "an object member without a quoted name");
                    if (!string(key)) return 0;
                    // With duplicates refused, a lookup by name has a single answer.
                    for (const std::string& k : values[index].keys)
                        if (k == key) return f_.fail(line_, "\"" + key + "\" given twice in one object");
                    if (values[index].keys.size() >= kMaxMembers) return f_.fail(line_, "too many members in one object");
                    skipSpaces();
                    if (p_ >= n_ || s_[p_] != ':') return f_.fail(line_, "a ':' is missing after \"" + key + "\"");
                    ++p_;
                }
                // The next value added is the child itself, so the present size is its index.
                const int child = static_cast<int>(values.size());
                if (!value(values, depth + 1)) return 0;
                // Stored after the child was read, and addressed by index anew. The key follows at
                // once, which keeps the two lists in step.
                values[index].items.push_back(child);
                if (object) values[index].keys.push_back(std::move(key));
                skipSpaces();
                if (p_ < n_ && s_[p_] == ',') {
                    ++p_;
                    continue;
                }
                if (p_ < n_ && s_[p_] == (object ? '}' : ']')) {
                    ++p_;
                    return 1;
                }
                return f_.fail(line_, object ? "a ',' or '}' is missing" : "a ',' or ']' is missing");
            }
        }
        if (c == '"') {
            values[index].kind = JsonValue::String;
            std::string text;
            if (!string(text)) return 0;
            values[index].text = std::move(text);
            return 1;
        }
        if (literal("true") || literal("false")) {
            values[index].kind = JsonValue::Bool;
            // p_ is just past the word: "true" ends in "ue" and "false" in "se", so the letter
            // before the last tells them apart.
            values[index].boolean = s_[p_ - 1] == 'e' && s_[p_ - 2] == 'u';
            return 1;
        }
        if (literal("null")) return 1;
        // Handing out a reference is fine here, since number adds no values to the vector.
        if (c == '-' || (c >= '0' && c <= '9')) return number(values[index]);
        return f_.fail(line_, std::string("'") + printableChar(c) + "' starts no value");
    }
    int number(JsonValue& v) {
        v.kind = JsonValue::Number;
        bool negative = false, whole = true;
        if (s_[p_] == '-') {
            negative = true;
            ++p_;
        }
        if (p_ >= n_ || s_[p_] < '0' || s_[p_] > '9') return f_.fail(line_, "a malformed number");
        // JSON forbids 012; a lone 0, or 0 before a point, passes.
        if (s_[p_] == '0' && p_ + 1 < n_ && s_[p_ + 1] >= '0' && s_[p_ + 1] <= '9')
            return f_.fail(line_, "a number with a leading zero");
        int64_t value = 0;
        int digits = 0;
        while (p_ < n_ && s_[p_] >= '0' && s_[p_] <= '9') {
            // Digits past the fifteenth are counted but not added, so value cannot overflow. A
            // number of 16 digits then ends with whole false, and its truncated integer is not
            // used.
            if (++digits <= 15) value = value * 10 + (s_[p_] - '0');
            ++p_;
        }
        if (p_ < n_ && s_[p_] == '.') {
            // Any point makes the number not whole, even in 18.0, so such a width is refused
            // later.
            whole = false;
            ++p_;
            if (p_ >= n_ || s_[p_] < '0' || s_[p_] > '9') return f_.fail(line_, "a malformed number");
            while (p_ < n_ && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        }
        if (p_ < n_ && (s_[p_] == 'e' || s_[p_] == 'E')) {
            whole = false;
            ++p_;
            if (p_ < n_ && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
            if (p_ >= n_ || s_[p_] < '0' || s_[p_] > '9') return f_.fail(line_, "a malformed number");
            while (p_ < n_ && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
        }
        v.whole = whole && digits <= 15;
        v.integer = negative ? -value : value;
        return 1;
    }
    int hex4(uint32_t& out) {
        // Called with p_ just past the 'u'. Checking for four bytes at once lets the loop read
        // without further tests.
        if (n_ - p_ < 4) return f_.fail(line_, "a \\u escape cut short");
        out = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s_[p_++];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return f_.fail(line_, "a malformed \\u escape");
            out = out * 16 + static_cast<uint32_t>(d);
        }
        return 1;
    }
    int string(std::string& out) {
        // Callers make sure that p_ stands on a quote.
        ++p_;  // the opening quote
        for (;;) {
            if (p_ >= n_) return f_.fail(line_, "a string that never ends");
            const char c = s_[p_++];
            if (c == '"') return 1;
            // A raw line feed is refused as well, so a string never spans lines and line_ needs no
            // update in here.
            if (static_cast<unsigned char>(c) < 0x20) return f_.fail(line_, "a control character inside a string");
            if (out.size() >= kTiledFileMax) return f_.fail(line_, "a string too long");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (p_ >= n_) return f_.fail(line_, "a string that never ends");
            const char e = s_[p_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t cp = 0;
                    if (!hex4(cp)) return 0;
                    // A low half on its own is no character. It is tested first, so the next
                    // branch deals with high halves only.
                    if (cp >= 0xDC00 && cp < 0xE000) return f_.fail(line_, "a lone low surrogate in a \\u escape");
                    if (cp >= 0xD800 && cp < 0xDC00) {
                        uint32_t low = 0;
                        if (n_ - p_ < 2 || s_[p_] != '\\' || s_[p_ + 1] != 'u')
                            return f_.fail(line_, "a high surrogate without its low half");
                        p_ += 2;
                        if (!hex4(low)) return 0;
                        if (low < 0xDC00 || low >= 0xE000) return f_.fail(line_, "a high surrogate without its low half");
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    }
                    // Titles and notes end up as zero-terminated text, which an embedded zero
                    // would cut short.
                    if (cp == 0) return f_.fail(line_, "a zero character in a string");
                    appendUtf8(out, cp);
                    break;
                }
                default: return f_.fail(line_, std::string("an unknown escape \\") + printableChar(e));
            }
        }
    }

    const char* s_;
    size_t n_;
    size_t p_ = 0;
    const Failure& f_;
    int line_ = 1;
};

// Lookup by name over the finished vector. It holds a reference and hands out pointers into that
// vector, so it must be used only after reading is done and while the vector is unchanged.
struct Json {
    const std::vector<JsonValue>& v;
    const JsonValue& at(int i) const { return v[static_cast<size_t>(i)]; }
    const JsonValue* member(const JsonValue& object, const char* key) const {
        for (size_t i = 0; i < object.keys.size(); ++i)
            if (object.keys[i] == key) return &at(object.items[i]);
        return nullptr;
    }
};

// A member that must be a whole number when it is there (-1 when absent).
bool jsonNumber(const Json& j, const JsonValue& object, const char* key, int64_t& out, const Failure& f) {
    out = -1;
    const JsonValue* v = j.member(object, key);
    if (v == nullptr) return true;
    // A member that is there but null, negative or fractional is an error, not treated as absent.
    // The line is that of the value itself.
    if (v->kind != JsonValue::Number || !v->whole || v->integer < 0) {
        f.fail(v->line, std::string("\"") + key + "\" is not a whole number");
        return false;
    }
    out = v->integer;
    return true;
}

// A member of another kind counts as absent and gives an empty string. Callers that must tell the
// two apart look the member up themselves.
std::string jsonText(const Json& j, const JsonValue& object, const char* key) {
    const JsonValue* v = j.member(object, key);
    return v != nullptr && v->kind == JsonValue::String ? v->text : std::string();
}

// The objects of the list `key` of owner (none when it is absent); false, with the reason, when
// it is not a list of objects.
bool objectList(const Json& j, const JsonValue& owner, const char* key, std::vector<const JsonValue*>& out, const Failure& f) {
    // Callers reuse one vector for several owners; without this, the tiles of one tileset would be
    // read again as those of the next.
    out.clear();
    const JsonValue* list = j.member(owner, key);
    if (list == nullptr) return true;
    if (list->kind != JsonValue::Array) return f.fail(list->line, std::string("\"") + key + "\" is not a list");
    for (int i : list->items) {
        if (j.at(i).kind != JsonValue::Object) return f.fail(j.at(i).line, std::string("\"") + key + "\" holds a value that is not an object");
        out.push_back(&j.at(i));
    }
    return true;
}

bool jsonProperties(const Json& j, const JsonValue& owner, std::vector<Property>& out, const Failure& f) {
    std::vector<const JsonValue*> list;
    if (!objectList(j, owner, "properties", list, f)) return false;
    for (const JsonValue* item : list) {
        const JsonValue& p = *item;
        Property prop;
        prop.line = p.line;
        prop.name = jsonText(j, p, "name");
        prop.type = jsonText(j, p, "type");
        if (const JsonValue* v = j.member(p, "value")) {
            // Only a JSON string counts as a value; the text of a number or boolean is empty.
            prop.hasValue = v->kind == JsonValue::String;
            prop.value = v->text;
            // Gives takeText a type to refuse: a title of 5 without a type is reported as "of type
            // not text, not string" instead of as a missing value.
            if (!prop.hasValue && prop.type.empty()) prop.type = "not text";
        }
        out.push_back(std::move(prop));
    }
    return true;
}

// Fills the same Model as modelFromXml, so the level rules are written once. values[0] exists
// after a successful read.
int modelFromJson(const std::vector<JsonValue>& values, Model& m, const Failure& f) {
    const Json j{values};
    const JsonValue& map = values[0];
    if (map.kind != JsonValue::Object) return f.fail(map.line, "the file is not a JSON object");
    const std::string type = jsonText(j, map, "type");
    if (type != "map") return f.fail(map.line, "not a Tiled map (its \"type\" is not \"map\")");
    m.line = map.line;
    m.orientation = jsonText(j, map, "orientation");
    if (const JsonValue* inf = j.member(map, "infinite")) m.infinite = inf->kind == JsonValue::Bool && inf->boolean;
    if (!jsonNumber(j, map, "width", m.width, f) || !jsonNumber(j, map, "height", m.height, f)) return 0;
    if (!jsonProperties(j, map, m.properties, f)) return 0;
    std::vector<const JsonValue*> sets, tiles, layers;
    if (!objectList(j, map, "tilesets", sets, f)) return 0;
    for (const JsonValue* set : sets) {
        const JsonValue& s = *set;
        Tileset t;
        t.line = s.line;
        t.name = jsonText(j, s, "name");
        t.external = j.member(s, "source") != nullptr;
        if (!jsonNumber(j, s, "firstgid", t.firstGid, f)) return 0;
        if (!objectList(j, s, "tiles", tiles, f)) return 0;
        for (const JsonValue* item : tiles) {
            const JsonValue& tile = *item;
            int64_t id = -1;
            if (!jsonNumber(j, tile, "id", id, f)) return 0;
            if (id < 0) return f.fail(tile.line, "a tile without its id");
            std::vector<Property> list;
            if (!jsonProperties(j, tile, list, f)) return 0;
            // A legend that is not text becomes an empty string, which levelFromModel refuses
            // together with its line.
            for (const Property& p : list)
                if (p.name == "legend") t.legends.push_back({id, p.hasValue ? p.value : std::string(), p.line});
        }
        m.tilesets.push_back(std::move(t));
    }
    if (!objectList(j, map, "layers", layers, f)) return 0;
    for (const JsonValue* item : layers) {
        const JsonValue& e = *item;
        Layer l;
        l.line = e.line;
        l.kind = jsonText(j, e, "type");
        l.name = jsonText(j, e, "name");
        if (!jsonNumber(j, e, "width", l.width, f) || !jsonNumber(j, e, "height", l.height, f)) return 0;
        // In JSON a plain list of numbers has no encoding member, so absence means the same as CSV
        // does in XML.
        l.encoding = j.member(e, "encoding") == nullptr ? "csv" : jsonText(j, e, "encoding");
        // Empty and absent both mean uncompressed here, unlike in the XML form, where the mere
        // presence of the attribute counts.
        l.compressed = !jsonText(j, e, "compression").empty();
        l.chunks = j.member(e, "chunks") != nullptr;
        if (const JsonValue* data = j.member(e, "data")) {
            l.dataLine = data->line;
            // A string where a list was expected is renamed, so that it is refused as "written as
            // a string". A layer that declares base64 keeps that word for its message.
            if (data->kind == JsonValue::String && l.encoding == "csv") l.encoding = "a string";
            if (data->kind == JsonValue::Array && l.encoding == "csv" && !l.compressed) {
                for (int di : data->items) {
                    const JsonValue& g = j.at(di);
                    // The first two tests come before the range: integer means something only for
                    // a whole number. The upper limit keeps the later cast to 32 bits exact.
                    if (g.kind != JsonValue::Number || !g.whole || g.integer < 0 || g.integer >= kGidLimit)
                        return f.fail(g.line, "layer " + l.name + ": a cell that is not a tile number");
                    // The same bound as for CSV text: it stops a huge list early, and the exact
                    // count is compared later.
                    if (l.gids.size() > static_cast<size_t>(kMapMaxWidth * kMapMaxHeight))
                        return f.fail(g.line, "layer " + l.name + ": more cells than a map of ours has");
                    l.gids.push_back(g.integer);
                    l.gidLines.push_back(g.line);
                }
            } else if (data->kind != JsonValue::Array && data->kind != JsonValue::String) {
                return f.fail(data->line, "layer " + l.name + ": \"data\" is neither a list nor a string");
            }
        } else if (l.kind == "tilelayer" && !l.chunks) {
            // Layers with chunks get past this, because levelFromModel has the better message for
            // them.
            return f.fail(l.line, "layer " + l.name + " has no \"data\"");
        }
        m.layers.push_back(std::move(l));
    }
    return 1;
}

// ------------------------------------------------------------------ the model as a level

// A map property of ours as level text: one line, no control characters, at most room - 1 bytes,
// leading spaces dropped (as the level source drops them).
int takeText(const Property& p, char* dst, size_t room, const Failure& f) {
    if (!p.type.empty() && p.type != "string")
        return f.fail(p.line, "property " + p.name + " is of type " + p.type + ", not string");
    if (!p.hasValue) return f.fail(p.line, "property " + p.name + " has no value");
    // Checked on the whole value, before the leading spaces are dropped. The cast keeps bytes from
    // 0x80 up, which belong to UTF-8 characters, from looking negative and so below 0x20.
    for (char c : p.value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return f.fail(p.line, "property " + p.name + " holds a line break or a control character (one line only)");
    size_t skip = 0;
    while (skip < p.value.size() && p.value[skip] == ' ') ++skip;
    // A text that is too long is refused here, where the text form of a level would cut it. A
    // title field of 128 bytes takes 127 and the terminator.
    if (p.value.size() - skip >= room)
        return f.fail(p.line, "property " + p.name + " is longer than " + std::to_string(room - 1) + " bytes");
    std::memcpy(dst, p.value.data() + skip, p.value.size() - skip);
    dst[p.value.size() - skip] = '\0';
    return 1;
}

// Callers pass the row as Tiled counts it, from the top, so that the cell in the message can be
// found in the editor.
std::string cellName(const char* layer, int64_t x, int64_t y) {
    return std::string(layer) + " layer, cell " + std::to_string(x) + "," + std::to_string(y);
}

// Applies the level rules from the outside in: map, texts, tilesets, layers, cells, then
// checkLevelSource. The tilesets must be complete before the first cell is looked up. A failure
// partway leaves `out` partly filled.
int levelFromModel(const Model& m, TextMap& out, const Failure& f) {
    std::memset(&out, 0, sizeof out);
    if (!m.orientation.empty() && m.orientation != "orthogonal")
        return f.fail(m.line, "the map is " + m.orientation + ", not orthogonal");
    if (m.infinite) return f.fail(m.line, "the map is infinite: give it a fixed size (at most 18 x 13)");
    // Also catches sizes the file did not give, which are -1. After this test the casts to int
    // lose nothing and the cell index stays inside the packed array.
    if (m.width < 1 || m.height < 1 || m.width > kMapMaxWidth || m.height > kMapMaxHeight)
        return f.fail(m.line, "the map is " + std::to_string(m.width) + " x " + std::to_string(m.height) +
                                  " cells; a level is 1 x 1 to 18 x 13");
    const int w = static_cast<int>(m.width), h = static_cast<int>(m.height);

    // Properties with other names are passed over. If a name comes twice, the later one wins.
    for (const Property& p : m.properties) {
        if (p.name == "title") {
            if (!takeText(p, out.title, sizeof out.title, f)) return 0;
            out.titleLine = p.line;
        } else if (p.name == "note") {
            if (!takeText(p, out.note, sizeof out.note, f)) return 0;
            out.noteLine = p.line;
        } else if (p.name == "needs") {
            if (!takeText(p, out.needs, sizeof out.needs, f)) return 0;
            out.needsLine = p.line;
        }
    }
    // A title made of spaces alone ends up empty as well; the message then points at that
    // property, otherwise at the map.
    if (out.title[0] == '\0') return f.fail(out.titleLine == 0 ? m.line : out.titleLine, "the map has no title (a map property title)");
    if (out.note[0] == '\0') return f.fail(out.noteLine == 0 ? m.line : out.noteLine, "the map has no note (a map property note)");

    // Each tileset's tiles that are ours: local id -> code.
    struct Known {
        int64_t firstGid;
        std::string name;
        std::vector<std::pair<int64_t, int>> codes;
    };
    std::vector<Known> sets;
    for (const Tileset& t : m.tilesets) {
        if (t.external)
            return f.fail(t.line, "tileset " + t.name + " is in a file of its own: embed it in the map (Tiled: Embed Tileset)");
        // The start must be at least 1 because tile number 0 means "no tile".
        if (t.firstGid < 1 || t.firstGid >= kGidLimit) return f.fail(t.line, "tileset " + t.name + " has no first tile number");
        Known k{t.firstGid, t.name, {}};
        for (const Tileset::Legend& l : t.legends) {
            // The value must be exactly one byte long. Codes that may stand in no layer are
            // refused along with unknown characters.
            const int code = l.value.size() == 1 ? legendCode(l.value[0]) : -1;
            if (code < 0 || (code != Empty && codeLayers(code) == 0))
                return f.fail(l.line, "tile " + std::to_string(l.id) + " of tileset " + t.name + ": legend \"" + l.value +
                                          "\" is not one object of ours");
            k.codes.emplace_back(l.id, code);
        }
        // By id, for the lookups of the cells; an id twice is a tile that names two legends.
        std::sort(k.codes.begin(), k.codes.end());
        // After sorting, equal ids are neighbours, so comparing each entry with the one before it
        // finds every duplicate.
        for (size_t i = 1; i < k.codes.size(); ++i)
            if (k.codes[i].first == k.codes[i - 1].first)
                return f.fail(t.line, "tile " + std::to_string(k.codes[i].first) + " of tileset " + t.name + " names two legends");
        sets.push_back(std::move(k));
    }

    // Only repeats are refused. A layer that the file leaves out keeps the zeros set at the start.
    bool seen[kLayers] = {false, false, false};
    for (const Layer& l : m.layers) {
        if (l.kind != "tilelayer")
            return f.fail(l.line, "layer " + l.name + " is " + (l.kind.empty() ? std::string("of no kind") : l.kind) +
                                      ", not a tile layer: only the tile layers ground, middle and top are read");
        int k = -1;
        for (int i = 0; i < kLayers; ++i)
            if (l.name == kLayerNames[i]) k = i;
        if (k < 0) return f.fail(l.line, "a tile layer named \"" + l.name + "\": only ground, middle and top are read");
        if (seen[k]) return f.fail(l.line, "layer " + l.name + " given twice");
        seen[k] = true;
        // Chunks, compression and encoding come before the counts: in those cases no cells were
        // collected, and the count would give a misleading reason.
        if (l.chunks) return f.fail(l.line, "layer " + l.name + " is in chunks (an infinite map)");
        if (l.compressed) return f.fail(l.dataLine, "layer " + l.name + " is compressed: set the map's tile layer format to CSV");
        if (l.encoding != "csv")
            return f.fail(l.dataLine, "layer " + l.name + " is written as " + l.encoding +
                                          ", not CSV: set the map's tile layer format to CSV");
        if (l.width != m.width || l.height != m.height)
            return f.fail(l.line, "layer " + l.name + " is " + std::to_string(l.width) + " x " + std::to_string(l.height) +
                                      ", the map " + std::to_string(w) + " x " + std::to_string(h));
        // From here on the lists hold exactly w * h entries, so the indexing by row and column
        // below stays in range.
        if (l.gids.size() != static_cast<size_t>(w * h))
            return f.fail(l.dataLine, "layer " + l.name + " holds " + std::to_string(l.gids.size()) + " cells, not " +
                                          std::to_string(w * h));
        for (int row = 0; row < h; ++row) {
            const int y = h - 1 - row;  // Tiled's rows run from the top
            // The line of the row's first cell stands for the whole row in later messages.
            out.rowLine[k][y] = l.gidLines[static_cast<size_t>(row * w)];
            for (int x = 0; x < w; ++x) {
                const size_t i = static_cast<size_t>(row * w + x);
                const int64_t gid = l.gids[i];
                const int line = l.gidLines[i];
                int code = Empty;
                // Number 0 is a cell without a tile and stays empty, with no tileset lookup.
                if (gid != 0) {
                    // Tested before the lookup, since a flag bit would otherwise turn the number
                    // into a huge tile id. The cast is exact because the converters keep numbers
                    // below 2^32.
                    if ((static_cast<uint32_t>(gid) & kFlipFlags) != 0)
                        return f.fail(line, cellName(kLayerNames[k], x, row) + ": a flipped or turned tile (our tiles stand upright)");
                    const Known* set = nullptr;
                    // Picks the set with the highest start that is not above the number, in
                    // whatever order the sets stand. With starts 1 and 65, number 70 belongs to
                    // the second, as local id 5, and 64 to the first, as 63.
                    for (const Known& s : sets)
                        if (s.firstGid <= gid && (set == nullptr || s.firstGid > set->firstGid)) set = &s;
                    code = -1;
                    const int64_t id = set == nullptr ? -1 : gid - set->firstGid;
                    if (set != nullptr) {
                        // Codes are 0 or more, so the pair (id, -1) sorts before the entry with
                        // that id and the search lands on it. If the id is missing, it lands on a
                        // later one, hence the comparison that follows.
                        const auto at = std::lower_bound(set->codes.begin(), set->codes.end(), std::make_pair(id, -1));
                        if (at != set->codes.end() && at->first == id) code = at->second;
                    }
                    if (code < 0)
                        return f.fail(line, cellName(kLayerNames[k], x, row) + ": tile " + std::to_string(gid) +
                                                (set == nullptr ? std::string(" is in no tileset")
                                                                : " (tile " + std::to_string(id) + " of tileset " + set->name +
                                                                      ") is not one of ours: it has no legend property"));
                    // codeLayers gives one bit per layer: the middle layer, number 1, is tested
                    // with the value 2.
                    if ((codeLayers(code) & (1 << k)) == 0)
                        return f.fail(line, cellName(kLayerNames[k], x, row) + ": '" + kLegend[code] +
                                                "' does not belong in the " + kLayerNames[k] + " layer");
                }
                // Packed by the map's own height. On an 18 x 13 map the first cell in the file has
                // y = 12, and its ground byte is 0*13*3 + 12*3 + 0 = 36.
                out.level.cells[x * h * 3 + y * 3 + k] = static_cast<int8_t>(code);
            }
        }
    }
    // Completes the map before it goes to checkLevelSource.
    out.level.width = w;
    out.level.height = h;
    char why[256] = "";
    if (!checkLevelSource(out, why, sizeof why)) {
        // Taken over as it stands: this path bypasses fail, so no line number is put in front
        // here.
        f.error = why;
        return 0;
    }
    return 1;
}

// ------------------------------------------------------------------ writing

std::string xmlEscaped(const char* s) {
    // Legend characters include '<', '>' and '&', so even a tile's legend needs this. Line feeds
    // and tabs become references because an XML parser may turn raw ones inside an attribute into
    // spaces.
    std::string out;
    for (; *s != '\0'; ++s) {
        switch (*s) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\n': out += "&#10;"; break;
            case '\t': out += "&#9;"; break;
            default: out += *s;
        }
    }
    return out;
}

// The inverse of tiledTileCode, found by trying each tile. It gives -1 for a code without a tile,
// empty included.
int codeTile(int code) {
    for (int t = 0; t < tiledTileCount(); ++t)
        if (tiledTileCode(t) == code) return t;
    return -1;
}

}  // namespace

int tiledTileCount() {
    int n = 0;
    // Adds 1 for each code that may stand in some layer. The loop starts at 1, so code 0 gets no
    // tile.
    for (int id = 1; id < kObjectTypeCount; ++id) n += codeLayers(id) != 0;
    return n;
}

int tiledTileCode(int tile) {
    // The countdown runs only on codes that have a layer, as && skips it for the others. If 1 and
    // 3 have layers and 2 has none, tile 1 drops to 0 at code 1, passes 2 and returns 3. Tile
    // numbers therefore close the gaps between codes, and a number out of range gives -1.
    for (int id = 1; id < kObjectTypeCount; ++id)
        if (codeLayers(id) != 0 && tile-- == 0) return id;
    return -1;
}

// Writes the shape that readTiledMap accepts: a fixed size, one embedded tileset and uncompressed
// CSV layers under the three known names. The image is only referred to; its measures are copied
// from the argument unchecked.
std::string tiledMapXml(const TextMap& map, const TiledTileImage& image) {
    const int w = map.level.width, h = map.level.height;
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    auto num = [](int v) { return std::to_string(v); };
    // The layers below take ids 1 to 3, so the next free id is 4.
    out += "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"" + num(w) + "\" height=\"" +
           num(h) + "\" tilewidth=\"" + num(image.tileSize) + "\" tileheight=\"" + num(image.tileSize) +
           "\" infinite=\"0\" nextlayerid=\"4\" nextobjectid=\"1\">\n";
    out += " <properties>\n";
    out += "  <property name=\"title\" value=\"" + xmlEscaped(map.title) + "\"/>\n";
    out += "  <property name=\"note\" value=\"" + xmlEscaped(map.note) + "\"/>\n";
    out += "  <property name=\"needs\" value=\"" + xmlEscaped(map.needs) + "\"/>\n";
    out += " </properties>\n";
    // The only set starts at 1, so a cell's number is its tile index plus 1.
    out += " <tileset firstgid=\"1\" name=\"barrowdeep\" tilewidth=\"" + num(image.tileSize) + "\" tileheight=\"" +
           num(image.tileSize) + "\" tilecount=\"" + num(tiledTileCount()) + "\" columns=\"" + num(image.columns) + "\">\n";
    out += "  <image source=\"" + xmlEscaped(image.file.c_str()) + "\" width=\"" + num(image.width) + "\" height=\"" +
           num(image.height) + "\"/>\n";
    for (int t = 0; t < tiledTileCount(); ++t) {
        // Each tile carries its own legend character, which lets a later read find its object even
        // if the tile numbering has changed by then.
        const char legend[2] = {kLegend[tiledTileCode(t)], '\0'};
        out += "  <tile id=\"" + num(t) + "\">\n   <properties>\n    <property name=\"legend\" value=\"" + xmlEscaped(legend) +
               "\"/>\n   </properties>\n  </tile>\n";
    }
    out += " </tileset>\n";
    for (int k = 0; k < kLayers; ++k) {
        out += " <layer id=\"" + num(k + 1) + "\" name=\"" + kLayerNames[k] + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
               "\">\n  <data encoding=\"csv\">\n";
        // From the highest y down, which undoes the flip made on reading.
        for (int y = h - 1; y >= 0; --y) {
            for (int x = 0; x < w; ++x) {
                const int code = map.level.cells[x * h * 3 + y * 3 + k];
                // Tile 0 is written as 1, because 0 stands for no tile. A code without a tile
                // gives -1 + 1 and so is also written as 0.
                out += num(code == Empty ? 0 : codeTile(code) + 1);
                // A comma follows each cell but the last of the layer, including the last cell of
                // earlier rows. A 2 x 2 layer reads "1,0," and then "0,1"; a comma after the last
                // cell would be refused on reading.
                if (x + 1 < w || y > 0) out += ',';
            }
            out += '\n';
        }
        out += "</data>\n </layer>\n";
    }
    out += "</map>\n";
    return out;
}

int readTiledMap(const char* text, size_t size, TextMap& out, std::string& error) {
    const Failure f{error};
    // Comes first, so the work of all later stages is bounded by the file size.
    if (size > kTiledFileMax) return f.fail(1, "larger than " + std::to_string(kTiledFileMax) + " bytes");
    size_t bad = 0;
    // Run on the whole text before either reader, which therefore never meets a zero byte or a
    // broken sequence in the raw input.
    if (!plainUtf8(text, size, bad)) {
        int line = 1;
        for (size_t i = 0; i < bad; ++i) line += text[i] == '\n';
        return f.fail(line, "not UTF-8 text (a zero byte, a control character or a broken sequence)");
    }
    size_t first = 0;
    // Used only to find the first real character. The readers get the full text and skip the byte
    // order mark themselves, so their line numbers count from the true start.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) first = 3;
    while (first < size && isSpace(text[first])) ++first;
    Model model;
    // The content decides the format; no file name is involved.
    if (first < size && text[first] == '<') {
        std::vector<XmlNode> nodes;
        // The || leaves the converter out when reading has failed, so the first reason stays in
        // error.
        if (!XmlReader(text, size, f).read(nodes) || !modelFromXml(nodes, model, f)) return 0;
    } else if (first < size && text[first] == '{') {
        std::vector<JsonValue> values;
        if (!JsonReader(text, size, f).read(values) || !modelFromJson(values, model, f)) return 0;
    } else {
        return f.fail(1, "neither a TMX (XML) nor a JSON map of Tiled");
    }
    // The first use of `out`: a file that fails in an earlier stage leaves the caller's map as it
    // was.
    return levelFromModel(model, out, f);
}

}  // namespace bd
