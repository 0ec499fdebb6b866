#include "printing/print_job.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <array>
#include <functional>
#include <new>
#include <vector>

#include "foundation/error_codes.h"
#include "foundation/errors.h"
#include "foundation/safe_file.h"
#include "model/project.h"
#include "platform/message_box.h"
#include "printing/pdf_info.h"
#include "printing/print_dialog.h"
#include "printing/print_pages.h"
#include "printing/print_settings.h"
#include "shell/orb_window.h"

namespace {

// The order matters: spooler_error_text() maps -1 to the first entry, -2 to the second and so on.
constexpr std::array<const char*, 5> kSpoolerTexts = {"General Error", "Canceled from Program",
                                                      "Canceled from Print Manager",
                                                      "Out of disk space", "Out of memory space"};

// A paged paint device behind the three steps. NEWFRAME ends a page, Qt's
// newPage() begins one: the next page is begun only when something is
// drawn on it or it is ended, so the last page is never followed by an
// empty one.
class PagedTarget : public PrintTarget {
  public:
    explicit PagedTarget(QPagedPaintDevice* device) : device_(device) {}

    // Painting begins with the first page, so that page can still take its
    // orientation.
    std::int16_t start_doc(const char* name) override {
        if (!open(name)) {
            return SP_ERROR;
        }
        started_ = true;
        return 0;
    }
    std::int16_t begin_page() override {
        if (!started_ || ended_) {
            return SP_ERROR;
        }
        if (page_open_) {
            return 0;
        }
        if (!painter_.isActive()) {
            if (pages_ > 0 || !painter_.begin(device_)) {
                return SP_ERROR;
            }
        } else if (!device_->newPage()) {
            return page_failure();
        }
        page_open_ = true;
        return 0;
    }
    bool set_page_orientation(QPageLayout::Orientation orientation) override {
        if (page_open_) {
            return false;
        }
        device_->setPageOrientation(orientation);
        return true;
    }
    const QPaintDevice* paint_device() const override { return device_; }
    QPainter& painter() override { return painter_; }
    QRect page_rect() const override { return {0, 0, device_->width(), device_->height()}; }
    std::int16_t new_frame() override {
        const std::int16_t begun = begin_page();
        if (begun < 0) {
            return begun;
        }
        page_open_ = false;
        ++pages_;
        return 0;
    }
    std::int16_t end_doc() override {
        if (!started_ || ended_) {
            return SP_ERROR;
        }
        ended_ = true;
        if (!painter_.isActive() || !painter_.end()) {
            return SP_ERROR;
        }
        return finish();
    }

  protected:
    // Called by the derived destructor: a job that did not end goes
    // nowhere.
    void drop_unfinished() {
        if (started_ && !ended_) {
            discard();
            if (painter_.isActive()) {
                painter_.end();
            }
        }
    }

    // Before painting begins: the document's name.
    virtual bool open(const char* name) = 0;
    // A failed newPage().
    virtual std::int16_t page_failure() { return SP_ERROR; }
    // After painting ended.
    virtual std::int16_t finish() { return 0; }
    // The job is abandoned.
    virtual void discard() {}

  private:
    QPagedPaintDevice* device_;
    QPainter painter_;
    bool started_ = false;
    bool ended_ = false;
    bool page_open_ = false;
    int pages_ = 0;
};

class PrinterTarget final : public PagedTarget {
  public:
    explicit PrinterTarget(QPrinter* printer) : PagedTarget(printer), printer_(printer) {}
    ~PrinterTarget() override { drop_unfinished(); }

  protected:
    bool open(const char* name) override {
        printer_->setDocName(QString::fromUtf8(name));
        return true;
    }
    std::int16_t page_failure() override {
        // Tells a cancelled job from a real failure, so that the message can differ.
        return printer_->printerState() == QPrinter::Aborted ? SP_APPABORT : SP_ERROR;
    }
    std::int16_t finish() override {
        return printer_->printerState() == QPrinter::Error ? SP_ERROR : 0;
    }
    void discard() override { printer_->abort(); }

  private:
    QPrinter* printer_;
};

// The document goes into memory and from there through the safe writer, so
// a failed job leaves no half file and an old file stays whole.
class PdfTarget final : public PagedTarget {
  public:
    PdfTarget(std::string path, const QPageLayout& layout)
        : PagedTarget(&writer_), path_(std::move(path)), writer_(&buffer_) {
        writer_.setResolution(600);
        writer_.setPageLayout(layout);
        writer_.setCreator(QString::fromUtf8(kAppTitle));
    }
    // The painter must be ended here, because writer_ is destroyed before the base class's
    // painter_. No discard() is needed: the file at path_ is written only in finish().
    ~PdfTarget() override { drop_unfinished(); }

    void set_document_author(const std::string& author) override { author_ = author; }

  protected:
    bool open(const char* name) override {
        writer_.setTitle(QString::fromUtf8(name));
        return buffer_.open(QIODevice::WriteOnly);
    }
    std::int16_t finish() override {
        buffer_.close();
        QByteArray bytes = buffer_.data();
        // Qt's writer names no author: the file gets it as an update of
        // its information, or stays without one.
        if (!author_.empty()) {
            pdf_add_info_entry(&bytes, "Author", QString::fromStdString(author_));
        }
        const FileStatus status = safe_file_write(path_.c_str(), bytes.constData(),
                                                  static_cast<std::size_t>(bytes.size()));
        if (status == FileStatus::ok) {
            return 0;
        }
        failure_code_ = file_status_write_failed(status) ? kErrWrite : kErrOpenForWrite;
        return SP_ERROR;
    }
    int failure_code() const override { return failure_code_; }

  private:
    std::string path_;
    std::string author_;
    // Must stay declared before writer_, which receives its address: members are built in this
    // order and destroyed in reverse.
    QBuffer buffer_;
    QPdfWriter writer_;
    int failure_code_ = 0;
};

}  // namespace

const char* spooler_error_text(std::int16_t result) {
    // Setting the flag bit again gives a code the same index whether or not the flag was cleared.
    // A result of -4 with the flag set gives index 3, "Out of disk space"; an index outside 0 to 4
    // falls back to the general text.
    const int index = -1 - static_cast<std::int16_t>(result | SP_NOTREPORTED);
    if (index < 0 || index >= static_cast<int>(kSpoolerTexts.size())) {
        return kSpoolerTexts[0];
    }
    return kSpoolerTexts[static_cast<std::size_t>(index)];
}

std::unique_ptr<PrintTarget> printer_target(QPrinter* printer) {
    if (printer == nullptr) {
        return nullptr;
    }
    return std::make_unique<PrinterTarget>(printer);
}

std::unique_ptr<PrintTarget> pdf_target(const std::string& path, const QPageLayout& layout) {
    return std::make_unique<PdfTarget>(path, layout);
}

namespace {

// Draws nothing: the pages of a job are painted on it first, with the
// target's size and resolution, to count them for "Seite n von m".
class CountingEngine final : public QPaintEngine {
  public:
    // Every feature, so that the painter hands everything over as it is
    // instead of emulating what the engine lacks in images of its own.
    CountingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    }
    void drawLines(const QLineF*, int) override {}
    void drawRects(const QRectF*, int) override {}
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    Type type() const override { return QPaintEngine::User; }
};

class CountingDevice final : public QPaintDevice {
  public:
    // A page of `size` device pixels at the resolution of `like` (or of the
    // screen when the target has no device yet).
    CountingDevice(QSize size, const QPaintDevice* like)
        : size_(size),
          dpi_x_(like ? like->logicalDpiX() : 96),
          dpi_y_(like ? like->logicalDpiY() : 96) {}
    QPaintEngine* paintEngine() const override { return &engine_; }

  protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
            case PdmWidth:
                return size_.width();
            case PdmHeight:
                return size_.height();
            case PdmWidthMM:
                return size_.width() * 254 / (10 * dpi_x_);
            case PdmHeightMM:
                return size_.height() * 254 / (10 * dpi_y_);
            case PdmNumColors:
                return 256;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmPhysicalDpiX:
                return dpi_x_;
            case PdmDpiY:
            case PdmPhysicalDpiY:
                return dpi_y_;
            case PdmDevicePixelRatio:
                return 1;
            case PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

  private:
    QSize size_;
    int dpi_x_;
    int dpi_y_;
    mutable CountingEngine engine_;
};

}  // namespace

bool print_job_run(PrintTarget& target, const PrintSettings& settings, Project* project,
                   Window owner) {
    auto succeeded = [owner, &target](std::int16_t result) {
        if (result >= 0) {
            return true;
        }
        if ((result & SP_NOTREPORTED) == 0) {
            return false;
        }
        if (const int code = target.failure_code(); code != 0) {
            error_box_context(owner, code, ERR_CTX_PRINT);
        } else {
            error_box_context(owner, kErrText, ERR_CTX_PRINT, spooler_error_text(result));
        }
        return false;
    };
    // The parts in their order; each paints page `index` and says whether
    // a further one follows, on pages of its orientation.
    struct Part {
        std::function<bool(QPainter&, const QRect&, int)> paint;
        QPageLayout::Orientation orientation;
    };
    const QPageLayout::Orientation base = target.page_rect().width() > target.page_rect().height()
                                              ? QPageLayout::Landscape
                                              : QPageLayout::Portrait;
    std::vector<Part> parts;
    if (settings.print_overview) {
        parts.push_back({[project](QPainter& p, const QRect& r, int index) {
                             return paint_overview_page(p, r, project, index);
                         },
                         overview_orientation(project)});
    }
    if (settings.print_variables) {
        parts.push_back({[&settings](QPainter& p, const QRect& r, int index) {
                             return paint_variables_page(p, r, settings.variables, index);
                         },
                         base});
    }
    if (settings.print_rules) {
        const RuleForms forms{settings.rule_text != 0, settings.rule_table != 0,
                              settings.rule_matrix != 0};
        parts.push_back({[&settings, forms](QPainter& p, const QRect& r, int index) {
                             return paint_rulesets_page(p, r, settings.rule_sets, index, forms);
                         },
                         base});
    }
    // The document is named after the project.
    const std::string name =
        project && project->info && project->info->name[0] ? project->info->name : kAppTitle;
    if (project && project->info) {
        target.set_document_author(project->info->author);
    }
    if (!succeeded(target.start_doc(name.c_str()))) {
        return false;
    }
    PageFrameText text = page_frame_text(project);
    set_page_frame_text(&text);
    struct Reset {
        ~Reset() { set_page_frame_text(nullptr); }
    } reset;
    // First the pages are counted on a device that draws nothing, each
    // part's on pages of its orientation.
    {
        const QPaintDevice* like =
            target.paint_device() ? target.paint_device() : target.painter().device();
        for (const Part& part : parts) {
            target.set_page_orientation(part.orientation);
            const QRect page = target.page_rect();
            CountingDevice counting(page.size(), like);
            QPainter painter(&counting);
            for (int index = 0;; ++index) {
                ++text.pages;
                if (!part.paint(painter, page, index)) {
                    break;
                }
            }
        }
    }
    for (const Part& part : parts) {
        target.set_page_orientation(part.orientation);
        for (int index = 0;; ++index) {
            if (!succeeded(target.begin_page())) {
                return false;
            }
            ++text.page;
            const bool more = part.paint(target.painter(), target.page_rect(), index);
            if (!succeeded(target.new_frame())) {
                return false;
            }
            if (!more) {
                break;
            }
        }
    }
    return succeeded(target.end_doc());
}

QPageLayout print_page_layout(const PrintSettings& settings) {
    const QPageSize size(static_cast<QPageSize::PageSizeId>(settings.paper));
    const QPageLayout::Orientation orientation =
        settings.landscape ? QPageLayout::Landscape : QPageLayout::Portrait;
    QPageLayout layout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                       QPageLayout::Millimeter);
    if (settings.devmode != nullptr) {
        // The set-up's margins and units, on the paper chosen.
        layout = settings.devmode->pageLayout();
    }
    layout.setPageSize(size.isValid() ? size : QPageSize(QPageSize::A4), layout.margins());
    layout.setOrientation(orientation);
    return layout;
}

namespace {

// Directory "/data" and name "Pump" give "/data/Pump.pdf"; an empty directory gives "Pump.pdf". A
// project without a name gives an empty suggestion.
QString default_pdf_file(const Project* project) {
    const ProjectInfo* info = project ? project->info : nullptr;
    if (info == nullptr || info->name[0] == '\0') {
        return {};
    }
    QString dir = QString::fromUtf8(info->directory);
    if (!dir.isEmpty() && !dir.endsWith(QLatin1Char('/'))) {
        dir += QLatin1Char('/');
    }
    return dir + QString::fromUtf8(info->name) + QStringLiteral(".pdf");
}

Window window_of(QWidget* owner) {
    // The nearest enclosing OrbWindow becomes the owner of error boxes, the frame window if there
    // is none.
    for (QWidget* w = owner; w != nullptr; w = w->parentWidget()) {
        if (auto* orb = qobject_cast<OrbWindow*>(w)) {
            return orb->handle();
        }
    }
    return frame_window();
}

}  // namespace

int print_project(QWidget* owner, Project* project) {
    PrintSettings* settings = print_settings_create();
    if (settings == nullptr) {
        return 0;
    }
    const QByteArray pdf = default_pdf_file(project).toUtf8();
    text_copy(settings->pdf_file, sizeof settings->pdf_file, pdf.constData(),
              sizeof settings->pdf_file);
    int printed = 0;
    if (print_dialog(owner, project, settings)) {
        std::unique_ptr<PrintTarget> target;
        if (settings->to_pdf) {
            if (settings->pdf_file[0] != '\0') {
                target = pdf_target(settings->pdf_file, print_page_layout(*settings));
            }
        } else if (settings->printer_ok && settings->devmode != nullptr) {
            settings->devmode->setPageLayout(print_page_layout(*settings));
            target = printer_target(settings->devmode);
        }
        if (target &&
            (settings->print_overview || settings->print_variables || settings->print_rules)) {
            printed = print_job_run(*target, *settings, project, window_of(owner)) ? 1 : 0;
        }
    }
    print_settings_free(settings);
    return printed;
}
