#include "vareditor/point_table.h"

#include <cmath>
#include <cstdio>
#include <functional>

#include "foundation/memory.h"
#include "model/project.h"

namespace {

int max_grade(std::uint16_t grade_levels) {
    return grade_levels > 1 ? grade_levels - 1 : 1;
}

// The shortest text of `exact` that `fits` accepts once read back and that
// lies within `near` of it: fewest decimals first, at each count the
// nearest text and then the one just above (the grid point at or below a
// value takes a value a hair short of the point to the point before).
// Large magnitudes go by significant digits, so no text runs to hundreds
// of digits.
std::string shortest_text(double exact, double near, const std::function<bool(double)>& fits) {
    const bool huge = std::fabs(exact) >= 1e15;
    char text[64];
    for (int digits = huge ? 1 : 0; digits <= 17; ++digits) {
        const double up = huge ? 0.0 : 0.5 * std::pow(10.0, -digits);
        for (const double nudge : {0.0, up}) {
            std::snprintf(text, sizeof text, huge ? "%.*g" : "%.*f", digits, exact + nudge);
            double read = 0.0;
            if (text_read_real(text, &read) && std::fabs(read - exact) <= near && fits(read)) {
                return read == 0.0 ? std::string("0") : std::string(text);
            }
        }
    }
    std::snprintf(text, sizeof text, "%.17g", exact);
    return text;
}

std::string number(double v) {
    return shortest_text(v, 0.0, [v](double read) { return read == v; });
}

}  // namespace

std::string point_position_text(const Variable& variable, std::uint16_t x) {
    const double exact = variable.lower_bound + x * variable.step;
    // A tenth of a step: the text shows where the point is, not just a
    // number that happens to snap to it ("9" for 8.98 would).
    return shortest_text(exact, std::fabs(variable.step) / 10.0, [&](double read) {
        return read >= variable.lower_bound && read <= variable.upper_bound &&
               variable_index_for(&variable, read) == x;
    });
}

std::string point_grade_text(std::uint16_t y, std::uint16_t grade_levels) {
    const double exact = static_cast<double>(y) / max_grade(grade_levels);
    return shortest_text(exact, 1.0 / max_grade(grade_levels), [&](double read) {
        return read >= 0.0 && read <= 1.0 && point_grade_index(read, grade_levels) == y;
    });
}

Grade point_grade_index(double grade, std::uint16_t grade_levels) {
    const int top = max_grade(grade_levels);
    const double g = std::floor(top * grade + kGridTolerance);
    if (!(g > 0.0)) {
        return 0;
    }
    return g >= top ? static_cast<Grade>(top) : static_cast<Grade>(g);
}

std::vector<PointRow> point_rows(const Variable& variable, const ObjList* points,
                                 std::uint16_t grade_levels) {
    std::vector<MBPoint> copy;
    for (const MBPoint* p : objlist_items<MBPoint>(points)) {
        copy.push_back(*p);
    }
    return point_rows(variable, copy, grade_levels);
}

std::vector<PointRow> point_rows(const Variable& variable, const std::vector<MBPoint>& points,
                                 std::uint16_t grade_levels) {
    std::vector<PointRow> rows;
    for (const MBPoint& p : points) {
        rows.push_back({point_position_text(variable, p.x), point_grade_text(p.y, grade_levels)});
    }
    return rows;
}

PointTableCheck point_table_read(const Variable& variable, std::uint16_t grade_levels,
                                 const std::vector<PointRow>& rows, std::vector<MBPoint>* out) {
    if (rows.empty()) {
        return {PointTableFault::empty};
    }
    if (rows.size() > variable.resolution) {
        return {PointTableFault::too_many};
    }
    std::vector<MBPoint> points;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i);
        double position = 0.0;
        double grade = 0.0;
        if (!text_read_real(rows[i].position, &position)) {
            return {PointTableFault::not_a_number, row, 0};
        }
        if (!text_read_real(rows[i].grade, &grade)) {
            return {PointTableFault::not_a_number, row, 1};
        }
        if (position < variable.lower_bound || position > variable.upper_bound) {
            return {PointTableFault::outside, row, 0};
        }
        if (grade < 0.0 || grade > 1.0) {
            return {PointTableFault::grade_range, row, 1};
        }
        const MBPoint p{variable_index_for(&variable, position),
                        point_grade_index(grade, grade_levels)};
        if (!points.empty() && p.x <= points.back().x) {
            return {PointTableFault::order, row, 0};
        }
        points.push_back(p);
    }
    if (variable.curve_type != CURVE_SINGLETON) {
        const std::uint16_t last = variable.resolution > 0 ? variable.resolution - 1 : 0;
        if (points.front().x != 0) {
            points.insert(points.begin(), MBPoint{0, points.front().y});
        }
        if (points.back().x != last) {
            points.push_back({last, points.back().y});
        }
    }
    *out = std::move(points);
    return {};
}

std::string point_table_message(const Variable& variable, const PointTableCheck& check) {
    const std::string row = "Zeile " + std::to_string(check.row + 1) + ": ";
    switch (check.fault) {
        case PointTableFault::none:
            return "";
        case PointTableFault::empty:
            return "Die Tabelle enthält keinen Punkt.\nEine Zugehörigkeitsfunktion braucht "
                   "mindestens einen.";
        case PointTableFault::too_many:
            return "Die Variable hat nur " + std::to_string(variable.resolution) +
                   " Rasterpunkte:\nmehr Punkte kann eine Zugehörigkeitsfunktion nicht haben.";
        case PointTableFault::not_a_number:
            return row + (check.column == 0 ? "Die Position" : "Der Zugehörigkeitsgrad") +
                   " ist keine Zahl.";
        case PointTableFault::outside:
            return row + "Die Position muß im Intervall von " + number(variable.lower_bound) +
                   " bis " + number(variable.upper_bound) + " liegen.";
        case PointTableFault::grade_range:
            return row + "Der Zugehörigkeitsgrad muß zwischen 0 und 1 liegen.";
        case PointTableFault::order:
            return row + "Die Position muß mindestens einen Rasterschritt (" +
                   number(variable.step) + ")\nrechts von der Zeile davor liegen.";
    }
    return "";
}

bool member_replace_points(Member* member, const std::vector<MBPoint>& points) {
    if (member == nullptr) {
        return false;
    }
    ObjList* fresh = objlist_create();
    if (fresh == nullptr) {
        return false;
    }
    for (const MBPoint& p : points) {
        MBPoint* made = mbpoint_create(p.x, p.y);
        if (made == nullptr || !objlist_append(fresh, made)) {
            if (made != nullptr) {
                mem_free(made);
            }
            objlist_destroy_all(fresh);
            return false;
        }
    }
    ObjList* old = member->points;
    member->points = fresh;
    objlist_destroy_all(old);
    // Member operations do not know their project: the common epoch.
    project_touch();
    return true;
}
