// The "InterNic Registration" tab: the sub-tabs "Domain Reg", "Host Reg" and
// "Contact Reg", each a row of pages with every field of its item, the copy
// and clear buttons, and the "Review & Submit" page that shows, mails and
// prints the template.
//
// The panel keeps the three forms (the fields, what accepts input, the
// template views) and shows them, passwords as dots in their fields and masked
// in the template views (mail and print use the views unmasked); typing goes straight into the forms, and
// every button calls the registration logic and then shows the forms again.
// The panel runs settingsLoaded() after every settings load
// (SettingsNotifications::registrationLoaded) while it exists, so that the
// defaults and the name lists the load read reach the fields.
#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/workspace.h"
#include "registration/regitems.h"
#include "registration/smtp.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace vardolin::regui {

class QtTextPrinter;

class RegistrationPanel : public QWidget {
    Q_OBJECT
public:
    explicit RegistrationPanel(Workspace& ws, QWidget* parent = nullptr);
    ~RegistrationPanel() override;

    RegistrationForms& forms() { return forms_; }
    // The mail client (port 25; tests point it at their own server).
    SmtpTransport& smtp() { return smtp_; }
    QtTextPrinter& printer() { return *printer_; }

    // Any control of the panel by its name ("AHandleEdit", "O4", ...).
    QWidget* control(const QString& name) const;

    QTabWidget* registrationTabs;  // "Domain Reg", "Host Reg", "Contact Reg"
    QTabWidget* DomainPages;
    QTabWidget* HostPages;
    QTabWidget* ContactPages;

    // Domain Reg.
    QComboBox* DomainNameEdit;
    QRadioButton* NewDomainRadio;
    QRadioButton* ModifyDomainRadio;
    QRadioButton* DeleteDomainRadio;
    QComboBox* AuthScheme;
    QLabel* AuthInfoLabel;
    QLineEdit* AuthInfoEdit;
    QPlainTextEdit* PurposeEdit;
    QRadioButton* InvEMailRadio;
    QRadioButton* InvPostalRadio;
    QPlainTextEdit* Memo1;
    QPushButton* ShowForm;
    QPushButton* BitBtn2;  // "Mail to InterNIC"
    QPushButton* DomainPrintBttn;
    QPushButton* BitBtn4;  // "Clear All"
    QPushButton* DomainDefultButton;
    QCheckBox* DomainKeepPassword;  // "Keep the password with the defaults"
    QLabel* status;
    QProgressBar* MailProgress;

    // Host Reg.
    QComboBox* HostName;
    QRadioButton* NewHostRadio;
    QRadioButton* ModifyHostRadio;
    QRadioButton* DeleteHostRadio;
    QLineEdit* HostNicHandle;
    QComboBox* HostAuthScheme;
    QLabel* HostAuthInfoLabel;
    QLineEdit* HostAuthInfo;
    QLineEdit* HostIPAddress;
    QPlainTextEdit* Memo2;
    QPushButton* HostShowForm;
    QPushButton* HostMailtoNic;
    QPushButton* HostPrintBttn;
    QPushButton* HostCancel;
    QPushButton* HostDefaultButton;
    QCheckBox* HostKeepPassword;  // "Keep the password with the defaults"
    QLabel* hoststatus;
    QProgressBar* HostMailProgress;

    // Contact Reg.
    QComboBox* Contactname;
    QRadioButton* NewContactRadio;
    QRadioButton* ModifyContactRadio;
    QRadioButton* DeleteContactRadio;
    QComboBox* ContactAuthorizationType;
    QLineEdit* ContactAuthorizationInfo;
    QComboBox* ContactNotifyUpdates;
    QComboBox* ContactNotifyUse;
    QComboBox* ContactAuthenticationType;
    QLineEdit* ContactAuthenticationInfo;
    QRadioButton* PublicYesRadio;
    QRadioButton* PublicNoRadio;
    QLineEdit* ContactNicHandle;
    QLineEdit* ContactRole;
    QPlainTextEdit* Memo3;
    QPushButton* ContactShowForm;
    QPushButton* ContactMailtoNic;
    QPushButton* BitBtn5;  // "Print"
    QPushButton* ContactClear;
    QPushButton* ContactDefaultButton;
    QCheckBox* ContactKeepPassword;  // "Keep the password with the defaults"
    QLabel* Cstatus;
    QProgressBar* Cmailprogress;

public slots:
    // After a settings load: the defaults into the fields, the name lists
    // into the name boxes.
    void settingsLoaded();
    // Shows the forms.
    void refresh();

private:
    struct EditBinding {
        QLineEdit* edit;
        std::string* field;
    };
    struct ComboBinding {
        QComboBox* combo;
        std::string* field;
    };

    QWidget* buildDomain();
    QWidget* buildHost();
    QWidget* buildContact();
    QWidget* contactPage(char party);
    QWidget* reviewPage(RegKind kind);

    QLineEdit* edit(const char* name, std::string* field);
    QLineEdit* secretEdit(const char* name, std::string* field);
    QComboBox* combo(const char* name, std::string* field, const std::vector<std::string>& items);
    QComboBox* nameCombo(const char* name, std::string* field, RegKind kind);
    QRadioButton* radio(const char* name, const char* caption);
    QPushButton* button(const char* name, const char* caption);

    void fieldChanged(QComboBox* combo);
    void nameChosen(RegKind kind, QComboBox* combo, int index);
    void operationClicked(QRadioButton* which);

    void showForm(RegKind kind);
    void mailForm(RegKind kind);
    void printForm(RegKind kind);

    void showNameList(QComboBox* combo, const std::vector<std::string>& list);
    void showView(QPlainTextEdit* view, const std::vector<std::string>& lines);

    Workspace& ws_;
    RegistrationForms forms_;
    SmtpTransport smtp_;
    std::unique_ptr<QtTextPrinter> printer_;

    std::vector<EditBinding> edits_;
    std::vector<ComboBinding> combos_;
    bool syncing_ = false;
    Subscription settingsLoaded_;
};

}  // namespace vardolin::regui
