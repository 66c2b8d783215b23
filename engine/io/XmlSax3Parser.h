#pragma once

#include <exception>
#include <vector>

// The engine's own streaming XML reader. It parses the caller's text in place: names,
// values and texts are cut out by writing zero bytes into it, and entity references are
// decoded over their encoded form. No tree is built; events go to a handler as they are
// read.
namespace rapidxml {

// The one error of the reader: a fixed message and where in the input it was found.
class parse_error : public std::exception {
public:
    parse_error(const char* message, char* where) : _message(message), _where(where) {}
    const char* what() const noexcept override { return _message; }
    char* where() const { return _where; }

private:
    const char* _message;
    char* _where;
};

// Raw events, in input order. Every text is zero-terminated except the element name at
// on_element_name, which is only terminated once its start tag has been read.
class xml_sax3_handler {
public:
    virtual ~xml_sax3_handler() = default;
    virtual void on_element_name(char* name, size_t length) = 0;
    virtual void on_attribute(char* name, size_t nameLength, char* value, size_t valueLength) = 0;
    virtual void on_attributes_end() = 0;
    virtual void on_element_end(char* name, size_t length) = 0;
    virtual void on_text(char* text, size_t length) = 0;
};

// Folds the raw events into whole start tags: name plus a null-terminated array of
// attribute name/value pointers.
class xml_sax2_handler : public xml_sax3_handler {
public:
    xml_sax2_handler() { _attributes.reserve(64); }

    void on_element_name(char* name, size_t length) override;
    void on_attribute(char* name, size_t nameLength, char* value, size_t valueLength) override;
    void on_attributes_end() override;
    void on_element_end(char* name, size_t length) override;
    void on_text(char* text, size_t length) override;

    // count is the number of entries before the terminating null.
    virtual void on_start_element(const char* name, size_t length, const char** attributes, size_t count) = 0;
    virtual void on_end_element(const char* name, size_t length) = 0;
    virtual void on_characters(const char* text, size_t length) = 0;

private:
    char* _name = nullptr;
    size_t _nameLength = 0;
    std::vector<const char*> _attributes;
};

// Reads `text` (writable, zero-terminated). A length above 0 bounds the input; otherwise
// it runs to the zero byte. Throws parse_error; the handler has then seen every event
// before the error and the text may be partly overwritten.
class xml_sax3_parser {
public:
    // Elements nest by recursion; deeper input is a parse error, as in the tinyxml2 path.
    static constexpr int kMaxDepth = 100;

    explicit xml_sax3_parser(xml_sax3_handler* handler) : _handler(handler) {}
    void parse(char* text, long length);

private:
    // The byte `offset` after `at`, or 0 past the end (never forms a pointer beyond it).
    char peek(const char* at, size_t offset = 0) const {
        return at < _end && size_t(_end - at) > offset ? at[offset] : '\0';
    }
    void skipSpace(char*& at) const;
    void parseNode(char*& at);
    void skipPast(char*& at, const char* terminator);
    void skipDoctype(char*& at);
    void parseElement(char*& at);
    void parseAttributes(char*& at);
    void parseContents(char*& at);
    char* decode(char*& at, char stop);

    xml_sax3_handler* _handler;
    char* _end = nullptr;
    int _depth = 0;
};

} // namespace rapidxml
