// An entry added to a PDF file's information: what readers see of it,
// that the pages stay as they were, and files it leaves alone.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>

#include "printing/pdf_info.h"

namespace {

QByteArray small_pdf(const QString& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Orbweaver"));
        QPainter painter(&writer);
        painter.drawText(100, 100, QStringLiteral("Erste Seite"));
        writer.newPage();
        painter.drawText(100, 100, QStringLiteral("Zweite Seite"));
    }
    return buffer.data();
}

// `program file`'s output, its complaints failing the test; empty when it
// fails or is not there.
QString tool(const QString& program, const QStringList& args, const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("datei.pdf"));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        return {};
    }
    out.write(pdf);
    out.close();
    QStringList all = QStringList(args) << file;
    if (program == QStringLiteral("pdftotext")) {
        all << QStringLiteral("-");
    }
    QProcess p;
    p.start(program, all);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        return {};
    }
    // A file poppler has to repair is no good either.
    const QByteArray complaints = p.readAllStandardError();
    EXPECT_TRUE(complaints.isEmpty()) << complaints.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST(PdfInfo, AnAuthorIsAddedBesideTheTitleAndThePagesStay) {
    if (tool(QStringLiteral("pdfinfo"), {}, small_pdf(QStringLiteral("x"))).isEmpty()) {
        GTEST_SKIP() << "pdfinfo (poppler-utils, scripts/deps.sh) is not installed";
    }
    const struct {
        const char* title;
        const char* author;
    } cases[] = {
        {"Kessel", "Jürgen Maß"},
        // Brackets and backslashes need no escape in the hex string; a
        // character outside Latin-1 goes as UTF-16.
        {"(Klammern) \\ und >>", "A. (Bü) \\ <Ω>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.author);
        QByteArray pdf = small_pdf(QString::fromUtf8(c.title));
        const QByteArray before = pdf;
        ASSERT_TRUE(pdf_add_info_entry(&pdf, "Author", QString::fromUtf8(c.author)));
        EXPECT_TRUE(pdf.startsWith(before));
        const QString info = tool(QStringLiteral("pdfinfo"), {}, pdf);
        EXPECT_TRUE(
            info.contains(QStringLiteral("Author:          %1\n").arg(QString::fromUtf8(c.author))))
            << info.toStdString();
        EXPECT_TRUE(
            info.contains(QStringLiteral("Title:           %1\n").arg(QString::fromUtf8(c.title))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Creator:         Orbweaver\n")));
        EXPECT_TRUE(info.contains(QStringLiteral("Pages:           2\n")));
        // poppler reads the file without repairing it.
        const QString text = tool(QStringLiteral("pdftotext"), {}, pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("Erste Seite")));
        EXPECT_TRUE(text.contains(QStringLiteral("Zweite Seite")));
    }
    // A second entry on top of the first update.
    QByteArray pdf = small_pdf(QStringLiteral("Kessel"));
    ASSERT_TRUE(pdf_add_info_entry(&pdf, "Author", QStringLiteral("Erster")));
    ASSERT_TRUE(pdf_add_info_entry(&pdf, "Subject", QStringLiteral("Regelung")));
    const QString info = tool(QStringLiteral("pdfinfo"), {}, pdf);
    EXPECT_TRUE(info.contains(QStringLiteral("Author:          Erster\n"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Subject:         Regelung\n")));
}

TEST(PdfInfo, AFileOfAnotherMakeIsLeftAlone) {
    const QByteArray good = small_pdf(QStringLiteral("Kessel"));
    const QByteArray cases[] = {
        "",
        "kein PDF",
        "%PDF-1.4\ntrailer\n<< /Size 3 /Root 1 0 R >>\nstartxref\n9\n%%EOF\n",  // no Info
        good.left(good.size() - 40),                                            // cut short
        QByteArray(good).replace("startxref\n", "startxref\n9"),                // no xref there
    };
    for (const QByteArray& c : cases) {
        QByteArray pdf = c;
        EXPECT_FALSE(pdf_add_info_entry(&pdf, "Author", QStringLiteral("A")));
        EXPECT_EQ(pdf, c);
    }
}

}  // namespace
