// The three registration items (domain, host, contact) as the registration
// tabs hold them, and the state of their forms: which fields accept input, the
// caption beside the domain's authorization info, the template view, and the
// files last written for each item.
//
// Every field is the text of the entry control of the same name. The radio
// choices are held as their letters: the operation "N", "M", "D" (empty when
// no button is checked), the invoice delivery "E", "P" and the public flag
// "Y", "N" (empty when neither button is checked).
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vardolin {

enum class RegKind { Domain, Host, Contact };

struct DomainReg {
    std::string operation = "N";
    std::string AuthScheme, AuthInfoEdit, PurposeEdit, DomainNameEdit;
    std::string OOrgNameEdit, OAddrEdit, OCityEdit, OStateEdit, OZipEdit, OCountryEdit;
    std::string AHandleEdit, ARoleEdit, ANameEdit, AOrgEdit, AAddrEdit, ACityEdit, AStateEdit, AZipEdit, ACountryEdit,
        APhoneEdit, AFaxEdit, AMailEdit;
    std::string THandleEdit, TRoleEdit, TNameEdit, TOrgEdit, TAddrEdit, TCityEdit, TStateEdit, TZipEdit, TCountryEdit,
        TPhoneEdit, TFaxEdit, TMailEdit;
    std::string BHandleEdit, BRoleEdit, BNameEdit, BOrgEdit, BAddrEdit, BCityEdit, BStateEdit, BZipEdit, BCountryEdit,
        BPhoneEdit, BFaxEdit, BMailEdit;
    std::string PriNSEdit, PriNSIPEdit, SecNSEdit, SecNSIPEdit, ThirdNSEdit, ThirdNSIPEdit, fourthnsedit,
        fourthnsipedit;
    std::string invoice = "E";
};

struct HostReg {
    std::string operation = "N";
    std::string HostAuthScheme, HostAuthInfo, HostNicHandle, HostName, HostIPAddress;
    std::string HCNicHandle, HCRole, HCName, HCOrg, HCAddr, HCCity, HCState, HCZip, HCCountry, HCPhone, HCFax, HCMail;
};

struct ContactReg {
    std::string operation = "N";
    std::string ContactAuthorizationType, ContactAuthorizationInfo, Contactname, ContactNicHandle, ContactRole,
        ContactOrgName, ContactAddr, ContactCity, ContactState, ContactZip, ContactCountry, ContactPhone, ContactFax,
        ContactMail, ContactNotifyUpdates, ContactNotifyUse, ContactAuthenticationType, ContactAuthenticationInfo;
    std::string publicFlag = "N";
};

// A text field of an item and the name of its entry control.
template <class Item>
struct NamedField {
    const char* name;
    std::string Item::*member;
};

// Every text field of each item (not the radio letters), by control name, in
// the order of the tabs.
const std::vector<NamedField<DomainReg>>& DomainFields();
const std::vector<NamedField<HostReg>>& HostFields();
const std::vector<NamedField<ContactReg>>& ContactFields();

// The field of a control name; nullptr when the item has none of that name.
std::string* DomainField(DomainReg& r, std::string_view controlName);
std::string* HostField(HostReg& r, std::string_view controlName);
std::string* ContactField(ContactReg& r, std::string_view controlName);

// The twelve fields of a domain contact ('A', 'T' or 'B'), in the order
// handle, role, name, organization, street address, city, state, postal code,
// country, phone, fax, e-mail; and the six organization fields (organization
// name, street address, city, state, postal code, country).
using DomainMember = std::string DomainReg::*;
const std::array<DomainMember, 12>& DomainContactFields(char party);
const std::array<DomainMember, 6>& DomainOrgFields();

// The entries of the combo boxes' lists.
const std::vector<std::string>& AuthSchemeItems();            // "MAIL-FROM", "CRYPT-PW", "PGP"
const std::vector<std::string>& ContactNotifyUpdatesItems();  // "AFTER-UPDATE", "BEFORE-UPDATE", "NOT-CARE"
const std::vector<std::string>& ContactNotifyUseItems();      // "AFTER-USE", "BEFORE-USE", "NOT-CARE"

// The template view of each kind: font face and height in pixels.
struct ViewFont {
    std::string face;
    int pixelHeight;
};
ViewFont TemplateViewFont(RegKind kind);

// The caption beside the authorization info fields at start.
inline constexpr std::string_view kAuthInfoCaption = "Authorization Info";

struct DomainForm {
    DomainReg reg;
    // Position of the entry of DomainNameEdit's list the name was chosen
    // from; -1 when it was typed.
    int nameIndex = -1;
    bool AuthInfoEditEnabled = false;
    std::string AuthInfoLabel = std::string(kAuthInfoCaption);
    std::vector<std::string> Memo1;
    // The check box beside "Save as Default": keep the password with the
    // defaults. Off unless the user ticks it.
    bool keepPassword = false;  // the template view
    // Path texts of the template file last written and of the record file
    // last written or looked for.
    std::string templateFile, recordFile;
    bool recordShown = false;  // the name in the form has a record file
};

struct HostForm {
    HostReg reg;
    int nameIndex = -1;
    bool HostNicHandleEnabled = false;
    bool HostAuthInfoEnabled = false;
    std::string HostAuthInfoLabel = std::string(kAuthInfoCaption);
    std::vector<std::string> Memo2;
    // The check box beside "Save as Default": keep the password with the
    // defaults. Off unless the user ticks it.
    bool keepPassword = false;
    std::string templateFile, recordFile;
    bool recordShown = false;  // the name in the form has a record file
};

struct ContactForm {
    ContactReg reg;
    int nameIndex = -1;
    bool ContactAuthorizationTypeEnabled = false;
    bool ContactAuthorizationInfoEnabled = false;
    bool ContactNicHandleEnabled = false;
    bool ContactRoleEnabled = true;
    std::vector<std::string> Memo3;
    // The check box beside "Save as Default": keep the password with the
    // defaults. Off unless the user ticks it.
    bool keepPassword = false;
    std::string templateFile, recordFile;
    bool recordShown = false;  // the name in the form has a record file
};

// The local date and time as the "Processed " line carries it: the short
// date, a blank and the long time of the current locale.
std::string LocalProcessedStamp();

// The three forms.
struct RegistrationForms {
    DomainForm domain;
    HostForm host;
    ContactForm contact;
    // The text after "Processed " in the domain and host templates.
    std::function<std::string()> stamp = LocalProcessedStamp;
};

}  // namespace vardolin
