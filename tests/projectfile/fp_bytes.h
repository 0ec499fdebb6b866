/*
 * Appends tagged records to one growing byte vector, so that a test spells out a file in reading
 * order. The writers of Bytes return the object itself, and the free functions take it with a
 * struct of field values and hand it back, so calls chain. Nothing checks the result: a bool in
 * such a struct only writes a flag word, and the caller must append the list it announces and
 * close it with end(). Tests make faulty files by breaking these rules.
 */
#pragma once
// Hand-made project files for the reader tests: records written field by
// field, little-endian. Header only.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fpb {

struct Bytes {
    std::vector<std::uint8_t> b;

    Bytes& u16(std::uint16_t v) {
        b.push_back(static_cast<std::uint8_t>(v));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
        return *this;
    }
    Bytes& i16(std::int16_t v) { return u16(static_cast<std::uint16_t>(v)); }
    // Low word first: 0x10010 is stored as the bytes 10 00 01 00.
    Bytes& u32(std::uint32_t v) { return u16(static_cast<std::uint16_t>(v)).u16(v >> 16); }
    // Shifting the copied bit pattern makes the byte order independent of the host: 1.0 becomes
    // six zero bytes, then F0 3F.
    Bytes& f64(double v) {
        std::uint64_t bits;
        std::memcpy(&bits, &v, 8);
        for (int i = 0; i < 8; ++i) {
            b.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
        }
        return *this;
    }
    Bytes& zeros(std::size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // A fixed text field of raw (Windows-1252) bytes.
    Bytes& text(const std::string& s, std::size_t size) {
        // A longer string is cut to the field, and one that fills it gets no terminating NUL.
        std::size_t n = s.size() < size ? s.size() : size;
        b.insert(b.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
        return zeros(size - n);
    }
    Bytes& end() { return u16(0x0200); }
    Bytes& ref(std::uint16_t id) { return u16(0x0100).u16(id); }
    // The end tag is written even for an empty list, so a call with no ids still closes it.
    Bytes& refs(std::initializer_list<std::uint16_t> ids) {
        for (std::uint16_t id : ids) {
            ref(id);
        }
        return end();
    }

    Bytes& magic_old() { return u16(0x5577); }
    Bytes& magic_new() { return u16(0x7392); }
    // The four counts are id table sizes: each must reach the highest id used, not the number of
    // records.
    Bytes& header_new(std::uint32_t flags, std::uint16_t vars, std::uint16_t attrs,
                      std::uint16_t rule_sets, std::uint16_t nodes, std::uint16_t levels = 256) {
        return u16(0x0082)
            .zeros(8)
            .u32(flags)
            .u16(0)
            .u16(vars)
            .u16(attrs)
            .u16(rule_sets)
            .u16(nodes)
            .u16(levels)
            .zeros(2);
    }
    Bytes& header_old(std::uint16_t vars, std::uint16_t attrs, std::uint16_t rule_sets,
                      std::uint16_t nodes) {
        return u16(0x0001).u16(0).u16(vars).u16(attrs).u16(rule_sets).u16(nodes);
    }
    Bytes& project(bool info, bool vars, bool rule_sets) {
        return u16(0x0002).u16(info).u16(vars).u16(rule_sets);
    }
    Bytes& description(const std::string& name, const std::string& description,
                       const std::string& author = "", const std::string& department = "",
                       const std::string& start_date = " 5.03.1992",
                       const std::string& last_edit_date = "") {
        return u16(0x0004)
            .text(name, 80)
            .text("C:\\FUZZY\\", 97)
            .text(description, 240)
            .text(author, 80)
            .text(department, 80)
            .text(start_date, 11)
            .text(last_edit_date, 11);
    }
};

// The default step is (upper - lower) / (resolution - 1). It is not recomputed, so a test that
// changes the range or resolution sets the step itself if it matters.
struct Var {
    std::string name = "x";
    std::string unit = "";
    std::uint16_t id = 1;
    std::int16_t net_x = 0, net_y = 0, kind = 0, defuzzify = 0, curve = 0;
    double lower = 0.0, upper = 100.0;
    std::uint16_t resolution = 256;
    double step = 100.0 / 255;
    std::uint16_t value_index = 0;
    bool members = false, input_of = false, output_of = false;
    std::int16_t data_source = 0;
    std::string dll = "", channel = "";
    std::int16_t channel_id = -1;
};

inline Bytes& variable(Bytes& f, const Var& v, bool new_layout) {
    f.u16(0x0020).text(v.name, 16).text(v.unit, 16).u16(v.id).i16(v.net_x).i16(v.net_y).i16(v.kind);
    if (new_layout) {
        f.i16(v.defuzzify).i16(v.curve);
    }
    f.f64(v.lower).f64(v.upper).u16(v.resolution).zeros(2).f64(v.step).u16(v.value_index).zeros(2);
    f.u16(v.members).u16(v.input_of).u16(v.output_of).i16(v.data_source);
    f.text(v.dll, 97).text(v.channel, 41).i16(v.channel_id);
    // The tail and the two extra fields make a new record 292 bytes long and an old one 224.
    return f.zeros(new_layout ? 66 : 2);
}

struct Attr {
    std::string name = "a";
    std::uint16_t id = 1;
    std::uint16_t grade = 0;
    std::int16_t colour = 0;
    bool points = false, sources = false;
};

inline Bytes& attribute(Bytes& f, const Attr& a) {
    return f.u16(0x0010)
        .text(a.name, 16)
        .u16(a.id)
        .u16(a.grade)
        .zeros(2)
        .i16(a.colour)
        .zeros(2)
        .u16(a.points)
        .u16(a.sources);
}

inline Bytes& point(Bytes& f, std::uint16_t x, std::uint16_t y) {
    return f.u16(0x0008).u16(x).zeros(2).u16(y).zeros(2);
}

struct Rs {
    std::string name = "R";
    std::uint16_t id = 1;
    std::int16_t edit_mode = 1, net_x = 0, net_y = 0;
    bool inputs = false, outputs = false, nodes = false;
    std::uint32_t text_size = 0;
};

// The flag words announce the lists in the order inputs, outputs, nodes. text_size adds no text;
// the caller appends the block.
inline Bytes& rule_set(Bytes& f, const Rs& r, bool new_layout) {
    f.u16(0x0040).text(r.name, 16).u16(r.id);
    if (new_layout) {
        f.i16(r.edit_mode);
    }
    f.i16(r.net_x).i16(r.net_y).u16(r.inputs).u16(r.outputs).u16(r.nodes);
    if (new_layout) {
        f.u32(r.text_size);
    }
    return f;
}

struct Node {
    std::uint16_t id = 1;
    std::int16_t kind = 0, role = 1, col = 0, row = 0;
    // member_or_op is an attribute id when kind is 0 and an operator type when kind is 1. in1 and
    // in2 carry input ids in layouts without input lists.
    std::uint16_t member_or_op = 0, in1 = 0, in2 = 0;
};

inline Bytes& node(Bytes& f, const Node& n) {
    return f.u16(0x0080)
        .u16(n.id)
        .i16(n.kind)
        .i16(n.role)
        .i16(n.col)
        .i16(n.row)
        .u16(n.member_or_op)
        .u16(n.in1)
        .u16(n.in2);
}

inline Bytes& param(Bytes& f, double p) {
    return f.u16(0x0081).f64(p);
}

}  // namespace fpb
