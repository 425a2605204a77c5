// The frame shared by the record editor windows: a small tool window that
// stays on top, centred, with a heading, labelled fields with hints, and the
// buttons "Save" (default), "Delete" and "Cancel". While it is shown the rest
// of the program takes no input; closing it any way ends the editing.
#pragma once

#include <QDialog>
#include <QPushButton>

#include "zones/records.h"

class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace vardolin::ui {

class EditorFrame : public QDialog {
    Q_OBJECT
public:
    EditorFrame(Workspace& ws, const char* objectName, const QString& caption, const QString& heading, QWidget* parent);

    QLabel* heading;
    QPushButton* saveButton = nullptr;
    QPushButton* delprimns = nullptr;  // "Delete"
    QPushButton* cancelbtn = nullptr;

signals:
    // A save or delete changed the zone (and its files).
    void changed();

protected:
    // A field under its label, with a hint.
    QLineEdit* addField(const char* name, const QString& label, const QString& hint);
    QLabel* addNote(const QString& text);
    // The button row; `saveName` is the Save button's control name. Without
    // Delete for editors that have none.
    void addButtons(const char* saveName, bool withDelete);

    // Shows the window centred, above the others.
    void present();

    // The window was closed while the logic still has the editor open (Cancel,
    // the close box, Escape): end the editing without a change.
    virtual void closedByUser() = 0;
    // True while the logic has the editor shown.
    virtual bool editing() const = 0;

    void done(int r) override;

    Workspace& ws_;
    QVBoxLayout* body_;
};

// The four record editors (name servers, mail servers, hosts, aliases) on the
// logic's editor state `Form`: the window shows the form's fields, copies the
// user's input back before Save, and closes when the logic hid the editor.
template <class Form>
class RecordEditorWindow : public EditorFrame {
public:
    RecordEditorWindow(Workspace& ws, Form& form, const char* objectName, const QString& caption,
                       const QString& headingText, QWidget* parent)
        : EditorFrame(ws, objectName, caption, headingText, parent), form_(form) {}

    Form& form() { return form_; }

    // Shows the editor as the logic opened it (FormShow or an Open* entry point).
    void showEditor() {
        writeFields();
        delprimns->setEnabled(form_.delprimnsEnabled);
        present();
    }

    void saveitClick() {
        readFields();
        if (vardolin::saveitClick(ws_, form_)) emit changed();
        if (!form_.visible) accept();
        else writeFields();  // names a check made absolute keep that form
    }

    void delprimnsClick() {
        if (vardolin::delprimnsClick(ws_, form_)) emit changed();
        if (!form_.visible) accept();
    }

protected:
    // Fields of the form into the window's edits and back.
    virtual void writeFields() = 0;
    virtual void readFields() = 0;

    void finishButtons() {
        addButtons("Save", true);
        QObject::connect(saveButton, &QPushButton::clicked, this, [this] { saveitClick(); });
        QObject::connect(delprimns, &QPushButton::clicked, this, [this] { delprimnsClick(); });
    }

    void closedByUser() override { vardolin::cancelbtnClick(ws_, form_); }
    bool editing() const override { return form_.visible; }

    Form& form_;
};

}  // namespace vardolin::ui
