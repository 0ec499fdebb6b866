#pragma once
// The values eval prints for a final output: the crisp value as "%.6g"
// prints it, or the grid index. A variable takes no more values than its
// grid has points, and a table of many rows shows the same ones again and
// again, so each is formatted once, on first use.

#include <cstdint>
#include <string>
#include <vector>

struct Variable;

class EvalValueTexts {
  public:
    EvalValueTexts(const Variable* variable, bool index);

    // Appends the text of the value at grid index `index`.
    void append(std::string& out, std::uint16_t index) {
        if (index < texts_.size()) {
            Text& t = texts_[index];
            if (t.size == 0) {
                make(&t, index);
            }
            out.append(t.text, t.size);
        } else {
            append_new(out, index);
        }
    }

  private:
    struct Text {
        char text[15];
        std::uint8_t size = 0;  // 0: not made yet
    };
    void make(Text* t, std::uint16_t index) const;
    void append_new(std::string& out, std::uint16_t index) const;

    const Variable* variable_;
    bool index_;
    std::vector<Text> texts_;  // one per grid point
};
