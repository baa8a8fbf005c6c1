// A text as a row of fields split by one separator character, with the program's small text
// helpers: finding, removing and replacing inside the text, padding, tab expansion, number
// formatting and dotted IPv4 parsing.
//
// Texts are UTF-8. Every byte-wise match of a character (the separator included) is made only
// where a whole one-byte character stands, and every text search only at character boundaries,
// so no match ever falls inside a multibyte character. Positions are 0-based byte offsets.
// Numbers are read and written in the "C" conventions whatever the process locale says.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The field separator; the with-separator operations change it for the duration of the call.
extern char g_field_delimiter;

// Adds no data to the string, so any std::string can be worked on as a CFieldString.
class CFieldString : public std::string {
public:
    using std::string::basic_string;
    CFieldString() = default;
    CFieldString(const std::string& s) : std::string(s) {}
    CFieldString(std::string&& s) : std::string(std::move(s)) {}

    // Fields; the text itself is not changed.
    CFieldString getFields(int first, int last) const;
    CFieldString getField(int n) const;
    CFieldString getFieldWithSeparator(int n, char separator) const;
    CFieldString getFieldsWithSeparator(int first, int last, char separator) const;
    double getFieldDouble(int n) const;
    int getFieldInt(int n) const;
    char getFieldChar(int n) const;
    bool getFieldBool(int n) const;

    CFieldString setField(int n, std::string_view value) const;
    CFieldString setFieldDouble(int n, double value) const;
    CFieldString setFieldInt(int n, int value) const;
    CFieldString setFieldChar(int n, char value) const;
    CFieldString setFieldBool(int n, bool value) const;

    int findField(std::string_view value) const;
    int findFieldDouble(double value) const;
    int findFieldInt(int value) const;
    int findFieldChar(char value) const;
    int findFieldBool(bool value) const;

    CFieldString fillPlaceholders(const CFieldString& list) const;

    // Sorting: the sorted items are written one after another, with no separator.
    CFieldString sortFields() const;
    CFieldString sortFieldsNumeric() const;
    CFieldString sortFieldsInt() const;
    CFieldString sortFieldsChar() const;

    // s1, separator, s2, ... with the separator current at the call; 2 to 16 texts.
    template <class... Texts>
    static CFieldString join(std::string_view first, const Texts&... rest) {
        static_assert(sizeof...(Texts) >= 1 && sizeof...(Texts) <= 15, "join takes 2 to 16 texts");
        CFieldString out(first);
        ((out += g_field_delimiter, out += std::string_view(rest)), ...);
        return out;
    }

    // Text operations; they return a new text unless marked "in place". Letters compare without
    // case in ASCII only. An empty search text matches nowhere (counts 0, removes and replaces nothing).
    int countChar(char c) const;
    int countSubstring(std::string_view s) const;
    int findNoCase(std::string_view s) const;
    int findCharNoCase(char c) const;
    int findNthChar(char c, int n) const;
    CFieldString insertAt(std::string_view s, int pos) const;
    CFieldString eraseRange(int first, int last) const;
    CFieldString replaceRange(std::string_view s, int first, int last) const;
    CFieldString removeFirst(std::string_view s) const;
    CFieldString removeFirstNoCase(std::string_view s) const;
    CFieldString removeFirstChar(char c) const;
    CFieldString removeFirstCharNoCase(char c) const;
    CFieldString removeAll(std::string_view s) const;
    CFieldString removeAllNoCase(std::string_view s) const;
    CFieldString removeChar(char c) const;
    CFieldString removeCharNoCase(char c) const;
    CFieldString replaceFirst(std::string_view replacement, std::string_view search) const;
    CFieldString replaceFirstNoCase(std::string_view replacement, std::string_view search) const;
    int replaceAll(std::string_view replacement, std::string_view search);        // in place
    int replaceAllNoCase(std::string_view replacement, std::string_view search);  // in place
    CFieldString padRight(int n) const;
    CFieldString expandTabs(int n) const;
    CFieldString upperCopy() const;
    CFieldString left(int n) const;
    CFieldString mid(int n) const;
    CFieldString midCount(int first, int count) const;
    bool keepDigits();       // in place
    bool keepNumberChars();  // in place
    bool isNumber() const;
    bool parseIpv4(uint32_t& out);  // trims in place
    CFieldString formatOfNumber() const;

    // A copy without white space at either end.
    static CFieldString trimmed(std::string_view s);

    // Formatting.
    static CFieldString fromInt(int value);
    static CFieldString fromUnsigned(unsigned int value);
    static CFieldString fromDouble(double value);
    static CFieldString fromDoubleFixed(double value, int precision);
    // The string-table text of that number; empty when the table has none.
    static CFieldString fromResource(unsigned id);
    static CFieldString repeatChar(char c, int n);
    static CFieldString repeatString(std::string_view s, int n);
};
