// Stream codec tool for the interop test: encodes and decodes value lists with
// nxf::CSerializeStream so that an independent codec can be checked against it.
// Kept as .cc so that the test program's *.cpp glob leaves this main() out.
//
//   StreamCodecTool encode   records of value lines -> one packet (hex) per record
//   StreamCodecTool decode   records of a packet line + value lines -> the values read
//
// Records end with a line "---". Value lines: "mark 0|1", "byte N", "bool N", "short N",
// "int N", "long N", "float BITS", "double BITS", "size N", "str HEX", "wstr HEX",
// "strw HEX" (written as a string, read as a wide string), "exc HEX CODE".
// A failed read prints "error CODE TEXT" and ends the record's output.

#include "nxf/base/CException.h"
#include "nxf/serialize/CSerializeStream.h"
#include "nxf/util/CTranscoder.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

std::string fromHex(const std::string& hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

std::string toHex(const char* bytes, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string toHex(const std::string& bytes) {
    return toHex(bytes.data(), bytes.size());
}

template <typename T> std::string bitsHex(T value) {
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    char text[32];
    std::snprintf(text, sizeof(text), "%0*llx", int(sizeof(T) * 2), static_cast<unsigned long long>(bits));
    return text;
}

template <typename T> T fromBits(const std::string& hex) {
    const uint64_t bits = std::stoull(hex, nullptr, 16);
    T value;
    std::memcpy(&value, &bits, sizeof(T));
    return value;
}

struct Op {
    std::string type;
    std::string a;
    std::string b;
};

// Fields are split on single blanks, so an empty hex field stays a field.
Op parse(const std::string& line) {
    Op op;
    std::string* fields[] = {&op.type, &op.a, &op.b};
    size_t start = 0;
    for (std::string* field : fields) {
        if (start > line.size())
            break;
        size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        *field = line.substr(start, end - start);
        start = end + 1;
    }
    return op;
}

void writeOp(nxf::CSerializeStream& s, const Op& op) {
    if (op.type == "mark")
        s.setUseBitMark(op.a == "1");
    else if (op.type == "byte")
        s.write(static_cast<nxf::byte>(std::stoi(op.a)));
    else if (op.type == "bool")
        s.write(op.a != "0");
    else if (op.type == "short")
        s.write(static_cast<int16_t>(std::stoi(op.a)));
    else if (op.type == "int")
        s.write(static_cast<int32_t>(std::stol(op.a)));
    else if (op.type == "long")
        s.write(static_cast<nxf::long64_t>(std::stoll(op.a)));
    else if (op.type == "float")
        s.write(fromBits<float>(op.a));
    else if (op.type == "double")
        s.write(fromBits<double>(op.a));
    else if (op.type == "size")
        s.writeSize(static_cast<uint32_t>(std::stoul(op.a)));
    else if (op.type == "str" || op.type == "strw")
        s.write(fromHex(op.a));
    else if (op.type == "wstr")
        s.write(nxf::CTranscoder::utf8s2utf16s(fromHex(op.a)));
    else if (op.type == "exc")
        s.write(nxf::CException(fromHex(op.a), static_cast<int32_t>(std::stol(op.b))));
    else
        throw std::runtime_error("unknown value type " + op.type);
}

std::string readOp(nxf::CSerializeStream& s, const Op& op) {
    if (op.type == "mark") {
        s.setUseBitMark(op.a == "1");
        return "mark " + op.a;
    }
    if (op.type == "byte") {
        nxf::byte v;
        s.read(v);
        return "byte " + std::to_string(v);
    }
    if (op.type == "bool") {
        bool v;
        s.read(v);
        return std::string("bool ") + (v ? "1" : "0");
    }
    if (op.type == "short") {
        int16_t v;
        s.read(v);
        return "short " + std::to_string(v);
    }
    if (op.type == "int") {
        int32_t v;
        s.read(v);
        return "int " + std::to_string(v);
    }
    if (op.type == "long") {
        nxf::long64_t v;
        s.read(v);
        return "long " + std::to_string(v);
    }
    if (op.type == "float") {
        float v;
        s.read(v);
        return "float " + bitsHex(v);
    }
    if (op.type == "double") {
        double v;
        s.read(v);
        return "double " + bitsHex(v);
    }
    if (op.type == "size")
        return "size " + std::to_string(s.readSize());
    if (op.type == "str") {
        std::string v;
        s.read(v);
        return "str " + toHex(v);
    }
    if (op.type == "wstr" || op.type == "strw") {
        std::wstring v;
        s.read(v);
        return op.type + " " + toHex(nxf::CTranscoder::utf16s2utf8s(v));
    }
    if (op.type == "exc") {
        nxf::CException v("", 0);
        s.read(v);
        return "exc " + toHex(v.text) + " " + std::to_string(v.code);
    }
    throw std::runtime_error("unknown value type " + op.type);
}

// The packet writer's layout: [mask length as a size][mask bytes][data].
std::string packet(nxf::CSerializeStream& s) {
    s.flushMarkBits();
    nxf::CSerializeStream out;
    out.writeSize(static_cast<uint32_t>(s.maskSize()));
    out.append(s.maskData(), s.maskSize());
    out.append(s.data(), s.size());
    return std::string(out.data(), size_t(out.size()));
}

void decodeRecord(const std::string& packetHex, const std::vector<Op>& ops) {
    const std::string bytes = fromHex(packetHex);
    nxf::CSerializeStream s;
    s.append(bytes.data(), int32_t(bytes.size()));
    try {
        s.parpareToRead();
        for (const Op& op : ops)
            std::cout << readOp(s, op) << "\n";
    } catch (const nxf::CException& e) {
        std::cout << "error " << e.code << " " << e.text << "\n";
    }
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode != "encode" && mode != "decode") {
        std::cerr << "usage: StreamCodecTool encode|decode < records\n";
        return 2;
    }
    std::string line;
    std::string packetHex;
    bool havePacket = false;
    std::vector<Op> ops;
    nxf::CSerializeStream stream;
    while (std::getline(std::cin, line)) {
        if (line == "---") {
            if (mode == "encode") {
                std::cout << toHex(packet(stream)) << "\n";
                stream.clear();
            } else {
                decodeRecord(packetHex, ops);
                std::cout << "---\n";
                ops.clear();
                havePacket = false;
            }
            continue;
        }
        if (mode == "decode" && !havePacket) {
            packetHex = line;
            havePacket = true;
        } else if (mode == "encode") {
            writeOp(stream, parse(line));
        } else {
            ops.push_back(parse(line));
        }
    }
    std::cout.flush();
    return 0;
}
