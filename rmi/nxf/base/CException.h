#pragma once

#include <cstdint>
#include <string>

namespace nxf {

// The engine's failure value: thrown by value, caught by reference.
class CException {
public:
    CException(const std::string& text, int32_t code) : text(text), code(code) {}

    std::string text;
    int32_t code;
};

// Access through an empty handle (10002); the text names the file and line of the access.
class CNullHandleException : public CException {
public:
    CNullHandleException(const char* file, int line);
    virtual ~CNullHandleException() = default;
    CNullHandleException(const CNullHandleException&) = default;
};

// A stream read failed (10008).
class CSerializeException : public CException {
public:
    explicit CSerializeException(const std::string& text);
    virtual ~CSerializeException() = default;
    CSerializeException(const CSerializeException&) = default;
};

// A wide-string conversion failed (10009).
class CLangException : public CException {
public:
    explicit CLangException(const std::string& text);
    virtual ~CLangException() = default;
    CLangException(const CLangException&) = default;
};

// Ready-made values of the connection failures.
CException CTimeOutException();
CException CConnectionNotConnectException();
CException CConnectionClosedException();
CException CConnectionWriteException();
CException makeException(const std::string& text, int32_t code);

} // namespace nxf
