#pragma once
// The printed pages, each painted into a page of W x H device pixels with
// its origin at (0, 0). Every page has the same frame: a rectangle from
// (0, h) to (W, H), h the height of the page font ("Arial"), broken at the
// top by a title box two lines high, centred and 4 average character widths
// wider than its title on either side.
//
// - the overview "Regelmengenübersicht": the rule net filling the frame,
//   the project's description under it;
// - "Variablen": each variable's membership functions, named with its unit,
//   the grades 0, 0.5 and 1 and round values of its range on the axes, its
//   grid (an output's defuzzification) under the chart and a legend of its
//   attributes in pens that stay apart in grey;
// - "Regelmengen": each rule set in the forms chosen: its rule matrices,
//   its numbered rule text, its rule table.
// Parts that do not fit on one page go on over further pages under the
// same title.

#include <QFont>
#include <QPageLayout>
#include <QRect>
#include <QString>

class QPainter;
struct ObjList;
struct Project;

// The page font: "Arial" at the default size.
QFont print_page_font();

// What the frame of every page of a job names beside its part: the
// project and its file at the head, left of the title box (the records the
// page shows at its right), and at the foot the author and department, the
// print date and "Seite n von m".
struct PageFrameText {
    QString project;
    QString file;
    QString author;
    QString date;  // "02.01.2027"
    int page = 0;  // from 1
    int pages = 0;
};

// The frame text of `project` printed today (page numbers 0).
PageFrameText page_frame_text(const Project* project);

// The frame text the pages are painted with from now on; null: the frame
// alone. Not owned; it must live while pages are painted.
void set_page_frame_text(const PageFrameText* text);

// Paints the frame and the title box with `title`, and the frame text with
// `subject` (the records the page shows) when one is set; returns the
// frame's inside below the title box, where a page's content goes.
QRect paint_page_frame(QPainter& painter, const QRect& page, const QString& title,
                       const QString& subject = QString());
// That inside without painting anything.
QRect page_frame_inside(QPainter& painter, const QRect& page);

// The overview: the rule net as large as the page lets it be (its names
// between 7 and 14 points), centred; a net too large for its names to stay
// legible goes on over further pages, each a tile of it in rows and
// columns named at the head. The project's description under the net on
// the first page.
bool paint_overview_page(QPainter& painter, const QRect& page, Project* project, int index = 0);
// The page the overview wants: landscape when the net is wider than tall.
QPageLayout::Orientation overview_orientation(const Project* project);
// Page `index` (0 the first) of the part; true while a further page
// follows. `variables`: Variable*, in the order to print.
bool paint_variables_page(QPainter& painter, const QRect& page, const ObjList* variables,
                          int index = 0);
// The forms a rule set is printed in, in this order on its pages: its
// rule matrices where it can show them, its rule text, its rule table where
// it can show one.
struct RuleForms {
    bool text = true;
    bool table = true;
    bool matrix = true;
};

// `rule_sets`: RuleSet*, in the order to print. The text numbers the rules
// as the table does, in the table's order; no rule is cut by a page's end.
bool paint_rulesets_page(QPainter& painter, const QRect& page, const ObjList* rule_sets,
                         int index = 0, const RuleForms& forms = RuleForms());
