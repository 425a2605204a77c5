/*
 * Prints a list of text lines as pages on a QPrinter, in a fixed-pitch font matched to the size it
 * has on screen. QtTextPrinter owns one QPrinter for its whole life: prepare() sets the document
 * name and, where needed, PDF output on it, choose() lets the dialog or the chooser hook change
 * it, and print() hands it to printLines(). Call prepare() before choose(), so that the dialog
 * starts from those settings.
 */
#include "registration/ui/regprinter.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace vardolin::regui {

namespace {

QString toQ(const std::string& s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// A tab moves to the next column that is a multiple of eight, as on a text
// printer.
QString expandTabs(const QString& line) {
    QString out;
    for (QChar c : line) {
        if (c == '\t') {
            // The blank is added before the test, so a tab always moves: after "abc" it fills up
            // to 8 characters, and at exactly 8 it goes on to 16.
            do out += ' ';
            while (out.size() % 8 != 0);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

QFont templateViewQFont(const ViewFont& font) {
    QFont f(toQ(font.face));
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    f.setPixelSize(font.pixelHeight);
    return f;
}

std::string printLines(QPrinter& printer, const std::vector<std::string>& lines, const ViewFont& font) {
    // The view's face and point size; the point size is what its pixel
    // height comes to on the screen.
    const QFont viewFont = templateViewQFont(font);
    double points = QFontInfo(viewFont).pointSizeF();
    // Without a usable point size, 96 pixels count as one inch of 72 points: 16 pixels give 12
    // points.
    if (!(points > 0)) points = font.pixelHeight * 72.0 / 96.0;
    QFont f(viewFont.family());
    f.setStyleHint(QFont::TypeWriter);
    f.setFixedPitch(true);
    // Points keep the physical size; 16 pixels on a 1200 dpi printer would be about a hundredth of
    // an inch high.
    f.setPointSizeF(points);

    QPainter painter;
    if (!painter.begin(&printer)) return "the printer could not be opened";
    painter.setFont(f);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(f, &printer);
    const double lineHeight = std::max(1.0, metrics.lineSpacing());
    const QRectF area = printer.pageLayout().paintRectPixels(printer.resolution());
    // Only whole lines count: a height of 1000 with lines of 30 gives 33. The minimum of one keeps
    // the page size valid even when a line is taller than the page.
    const int perPage = std::max(1, int(std::floor(area.height() / lineHeight)));

    const auto pages = PaginateLines(lines, perPage);
    for (size_t p = 0; p < pages.size(); ++p) {
        // begin() has already opened the first page, so a new one is requested only from the
        // second on.
        if (p > 0 && !printer.newPage()) {
            painter.end();
            return "a new page could not be started";
        }
        double y = 0;
        for (const std::string& line : pages[p]) {
            painter.drawText(QRectF(0, y, area.width(), lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                             expandTabs(toQ(line)));
            y += lineHeight;
        }
    }
    if (!painter.end()) return "the printer did not take the pages";
    return {};
}

QtTextPrinter::QtTextPrinter(QWidget* dialogParent)
    : parent_(dialogParent), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

QtTextPrinter::~QtTextPrinter() = default;

void QtTextPrinter::prepare(const std::string& documentName, const std::string& pdfFile) {
    printer_->setDocName(toQ(documentName));
    // The printer object outlives a print, so a PDF choice made earlier is still set here and gets
    // the new file name.
    if (QPrinterInfo::availablePrinterNames().isEmpty() || printer_->outputFormat() == QPrinter::PdfFormat) {
        printer_->setOutputFormat(QPrinter::PdfFormat);
        printer_->setOutputFileName(toQ(pdfFile));
    }
}

bool QtTextPrinter::choose() {
    if (chooser) return chooser(*printer_);
    QPrintDialog dialog(printer_.get(), parent_);
    dialog.setWindowTitle("Print");
    return dialog.exec() == QDialog::Accepted;
}

std::string QtTextPrinter::print(const std::vector<std::string>& lines, const ViewFont& font) {
    return printLines(*printer_, lines, font);
}

}  // namespace vardolin::regui
