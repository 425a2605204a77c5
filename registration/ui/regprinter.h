// Printing of the registration template views: the print dialog (Qt's, which
// also offers output to a PDF file), then the view's lines as text pages.
#pragma once

#include <QFont>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "registration/submit.h"

class QPrinter;
class QWidget;

namespace vardolin::regui {

// The font of a template view: the face and pixel height given, a fixed-pitch
// face standing in where the named one is not installed.
QFont templateViewQFont(const ViewFont& font);

// Prints the lines on `printer`, one printed line each, in the view font's
// face and point size, starting a new page where the page is full. Empty on
// success, otherwise why printing failed.
std::string printLines(QPrinter& printer, const std::vector<std::string>& lines, const ViewFont& font);

class QtTextPrinter : public TextPrinter {
public:
    explicit QtTextPrinter(QWidget* dialogParent = nullptr);
    ~QtTextPrinter() override;

    // The printer the next print goes to (its settings stay between prints).
    QPrinter& printer() { return *printer_; }

    // Before the dialog: the document's name, and where a PDF goes when it
    // is chosen (by default, or the only output when no printer is set up).
    void prepare(const std::string& documentName, const std::string& pdfFile);

    // Replaces the print dialog (tests; a host without one): sets up the
    // printer and returns false to cancel.
    std::function<bool(QPrinter&)> chooser;

    bool choose() override;
    std::string print(const std::vector<std::string>& lines, const ViewFont& font) override;

private:
    QWidget* parent_;
    std::unique_ptr<QPrinter> printer_;
};

}  // namespace vardolin::regui
