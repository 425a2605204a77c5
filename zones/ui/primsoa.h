// "Start of Authority": the editor of one SOA value of the loaded zone at a
// time. Its state is ws.sourceofauthority.
#pragma once

#include <array>

#include "zones/ui/editorframe.h"

namespace vardolin::ui {

class Tsourceofauthority : public EditorFrame {
    Q_OBJECT
public:
    explicit Tsourceofauthority(Workspace& ws, QWidget* parent = nullptr);

    // Shows the editor as OpenSoaField left it: the field named in textdisp.
    void showEditor();

    void BitBtn1Click();  // "Save"

    QLabel* textdisp;
    QLineEdit *soa, *source2;  // hidden, read-only
    QLineEdit *user, *serial, *refresh, *retry, *expire, *minimum;
    QPushButton* BitBtn1;

protected:
    void closedByUser() override;
    // Closed or hidden any way: the texts are cleared and the edits hidden.
    void done(int r) override;
    bool editing() const override;

private:
    void writeFields();
    void readFields();
};

}  // namespace vardolin::ui
