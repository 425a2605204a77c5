/*
 * Asks which drive letter a mapped server uses itself. prepare() must run before each showing to
 * reset the choice; after that, every change of the combo box text goes through ComboBox1Change(),
 * which records it for dletter() and enables "OK".
 */
#include "server/ui/mapquest.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/ui/qtprompter.h"

namespace vardolin::ui {

Tmapdialog::Tmapdialog(QWidget* parent) : QDialog(parent) {
    setObjectName("mapdialog");
    setWindowTitle("Network Drive Mapping");
    setModal(true);
    setHelpTopic(this, 1091);

    auto* text1 = new QLabel("Vardolin needs to know the remote drive letter for the following mapped drive:", this);
    text1->setWordWrap(true);
    sharename = new QLineEdit(this);
    sharename->setObjectName("sharename");
    sharename->setEnabled(false);
    sharename->setMaximumWidth(80);

    auto* text2 = new QLabel(
        "Vardolin needs to know what drive the DNS server is installed on.  Enter the real drive, not a network "
        "mapped drive letter.  Example: If it is installed on the 'C' drive of a networked computer, select 'C'.",
        this);
    text2->setWordWrap(true);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName("ComboBox1");
    ComboBox1->setEditable(true);
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box brings its own completer, which would fill in or alter what the user
    // types.
    ComboBox1->setCompleter(nullptr);
    for (char c = 'A'; c <= 'Z'; ++c) ComboBox1->addItem(QString(QChar(c)));
    ComboBox1->setMaximumWidth(140);

    auto* note = new QLabel("Press F1 for more detailed HELP", this);

    Button1 = new QPushButton("OK", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text1);
    layout->addWidget(sharename);
    layout->addSpacing(8);
    layout->addWidget(text2);
    layout->addWidget(ComboBox1);
    layout->addSpacing(8);
    auto* row = new QHBoxLayout;
    row->addWidget(note);
    row->addStretch(1);
    row->addWidget(Button1);
    layout->addLayout(row);
    setFixedWidth(440);

    // editTextChanged is emitted for a letter picked from the list as well as for typed text, so
    // one handler covers both.
    connect(ComboBox1, &QComboBox::editTextChanged, this, &Tmapdialog::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    prepare("");
}

void Tmapdialog::prepare(const std::string& localLetter) {
    sharename->setText(qs(localLetter));
    {
        // Unblocked, the prompt text would reach ComboBox1Change() as if chosen: dletter_ would
        // become "Drive Letter" and "OK" would be enabled.
        const QSignalBlocker block(ComboBox1);
        ComboBox1->setCurrentIndex(-1);
        ComboBox1->setEditText("Drive Letter");
    }
    dletter_ = "dletter";
    Button1->setEnabled(false);
    adjustSize();
    centerOnScreen(this);
}

// Takes the text as it stands, without checking length or case: typing "c" yields "c", and
// clearing the field yields an empty string with "OK" still enabled.
void Tmapdialog::ComboBox1Change(const QString& text) {
    dletter_ = ss(text);
    Button1->setEnabled(true);
}

}  // namespace vardolin::ui
