/*
 * Ties the names of the entry controls to the text members of the three registration items, so
 * that a text can be read or set by control name. The table for an item type pairs each name with
 * a member pointer; the lookups scan it and hand back a pointer into the caller's own item.
 * Further lists group the domain's contact and organization members by position and hold the combo
 * box entries. Apart from these fixed tables nothing is kept between calls.
 */
#include "registration/regitems.h"

#include <ctime>

namespace vardolin {

namespace {

// Applies the member pointer of the first matching row to `r`, so the result points into `r`
// itself: a write through it changes the item, and the pointer must not outlive the item.
template <class Item>
std::string* findField(const std::vector<NamedField<Item>>& fields, Item& r, std::string_view name) {
    // The names are compared as text, and case counts: "fourthnsedit" finds its member,
    // "FourthNSEdit" ends in nullptr.
    for (const auto& f : fields)
        if (name == f.name) return &(r.*f.member);
    return nullptr;
}

}  // namespace

const std::vector<NamedField<DomainReg>>& DomainFields() {
    using D = DomainReg;
    // Built once, at the first call, so the table does not depend on the order in which static
    // objects are set up. The compiler cannot check a name against its member, as the members
    // share one type: a wrong pair would compile and send a text to the wrong field.
    static const std::vector<NamedField<D>> fields = {
        {"DomainNameEdit", &D::DomainNameEdit},
        {"AuthScheme", &D::AuthScheme},
        {"AuthInfoEdit", &D::AuthInfoEdit},
        {"PurposeEdit", &D::PurposeEdit},
        {"OOrgNameEdit", &D::OOrgNameEdit},
        {"OAddrEdit", &D::OAddrEdit},
        {"OCityEdit", &D::OCityEdit},
        {"OStateEdit", &D::OStateEdit},
        {"OZipEdit", &D::OZipEdit},
        {"OCountryEdit", &D::OCountryEdit},
        {"AHandleEdit", &D::AHandleEdit},
        {"ARoleEdit", &D::ARoleEdit},
        {"ANameEdit", &D::ANameEdit},
        {"AOrgEdit", &D::AOrgEdit},
        {"AAddrEdit", &D::AAddrEdit},
        {"ACityEdit", &D::ACityEdit},
        {"AStateEdit", &D::AStateEdit},
        {"AZipEdit", &D::AZipEdit},
        {"ACountryEdit", &D::ACountryEdit},
        {"APhoneEdit", &D::APhoneEdit},
        {"AFaxEdit", &D::AFaxEdit},
        {"AMailEdit", &D::AMailEdit},
        {"THandleEdit", &D::THandleEdit},
        {"TRoleEdit", &D::TRoleEdit},
        {"TNameEdit", &D::TNameEdit},
        {"TOrgEdit", &D::TOrgEdit},
        {"TAddrEdit", &D::TAddrEdit},
        {"TCityEdit", &D::TCityEdit},
        {"TStateEdit", &D::TStateEdit},
        {"TZipEdit", &D::TZipEdit},
        {"TCountryEdit", &D::TCountryEdit},
        {"TPhoneEdit", &D::TPhoneEdit},
        {"TFaxEdit", &D::TFaxEdit},
        {"TMailEdit", &D::TMailEdit},
        {"BHandleEdit", &D::BHandleEdit},
        {"BRoleEdit", &D::BRoleEdit},
        {"BNameEdit", &D::BNameEdit},
        {"BOrgEdit", &D::BOrgEdit},
        {"BAddrEdit", &D::BAddrEdit},
        {"BCityEdit", &D::BCityEdit},
        {"BStateEdit", &D::BStateEdit},
        {"BZipEdit", &D::BZipEdit},
        {"BCountryEdit", &D::BCountryEdit},
        {"BPhoneEdit", &D::BPhoneEdit},
        {"BFaxEdit", &D::BFaxEdit},
        {"BMailEdit", &D::BMailEdit},
        {"PriNSEdit", &D::PriNSEdit},
        {"PriNSIPEdit", &D::PriNSIPEdit},
        {"SecNSEdit", &D::SecNSEdit},
        {"SecNSIPEdit", &D::SecNSIPEdit},
        {"ThirdNSEdit", &D::ThirdNSEdit},
        {"ThirdNSIPEdit", &D::ThirdNSIPEdit},
        {"fourthnsedit", &D::fourthnsedit},
        {"fourthnsipedit", &D::fourthnsipedit},
    };
    return fields;
}

const std::vector<NamedField<HostReg>>& HostFields() {
    using H = HostReg;
    // A member added to HostReg does not turn up here by itself; until it has a row, HostField
    // returns nullptr for its name.
    static const std::vector<NamedField<H>> fields = {
        {"HostName", &H::HostName},
        {"HostNicHandle", &H::HostNicHandle},
        {"HostAuthScheme", &H::HostAuthScheme},
        {"HostAuthInfo", &H::HostAuthInfo},
        {"HostIPAddress", &H::HostIPAddress},
        {"HCNicHandle", &H::HCNicHandle},
        {"HCRole", &H::HCRole},
        {"HCName", &H::HCName},
        {"HCOrg", &H::HCOrg},
        {"HCAddr", &H::HCAddr},
        {"HCCity", &H::HCCity},
        {"HCState", &H::HCState},
        {"HCZip", &H::HCZip},
        {"HCCountry", &H::HCCountry},
        {"HCPhone", &H::HCPhone},
        {"HCFax", &H::HCFax},
        {"HCMail", &H::HCMail},
    };
    return fields;
}

const std::vector<NamedField<ContactReg>>& ContactFields() {
    using C = ContactReg;
    static const std::vector<NamedField<C>> fields = {
        {"Contactname", &C::Contactname},
        {"ContactAuthorizationType", &C::ContactAuthorizationType},
        {"ContactAuthorizationInfo", &C::ContactAuthorizationInfo},
        {"ContactNotifyUpdates", &C::ContactNotifyUpdates},
        {"ContactNotifyUse", &C::ContactNotifyUse},
        {"ContactAuthenticationType", &C::ContactAuthenticationType},
        {"ContactAuthenticationInfo", &C::ContactAuthenticationInfo},
        {"ContactNicHandle", &C::ContactNicHandle},
        {"ContactRole", &C::ContactRole},
        {"ContactOrgName", &C::ContactOrgName},
        {"ContactAddr", &C::ContactAddr},
        {"ContactCity", &C::ContactCity},
        {"ContactState", &C::ContactState},
        {"ContactZip", &C::ContactZip},
        {"ContactCountry", &C::ContactCountry},
        {"ContactPhone", &C::ContactPhone},
        {"ContactFax", &C::ContactFax},
        {"ContactMail", &C::ContactMail},
    };
    return fields;
}

std::string* DomainField(DomainReg& r, std::string_view name) { return findField(DomainFields(), r, name); }
std::string* HostField(HostReg& r, std::string_view name) { return findField(HostFields(), r, name); }
std::string* ContactField(ContactReg& r, std::string_view name) { return findField(ContactFields(), r, name); }

// 'T' and 'B' are matched exactly; any other value, a lower-case 't' included, gets the 'A' list.
const std::array<DomainMember, 12>& DomainContactFields(char party) {
    using D = DomainReg;
    // The three arrays must keep the same order, so that one index means the same field in each:
    // index 2 is ANameEdit, TNameEdit and BNameEdit. Code that goes through two of them by index
    // would otherwise mix up the fields.
    static const std::array<DomainMember, 12> admin = {&D::AHandleEdit,  &D::ARoleEdit,  &D::ANameEdit,  &D::AOrgEdit,
                                                       &D::AAddrEdit,    &D::ACityEdit,  &D::AStateEdit, &D::AZipEdit,
                                                       &D::ACountryEdit, &D::APhoneEdit, &D::AFaxEdit,   &D::AMailEdit};
    static const std::array<DomainMember, 12> tech = {&D::THandleEdit,  &D::TRoleEdit,  &D::TNameEdit,  &D::TOrgEdit,
                                                      &D::TAddrEdit,    &D::TCityEdit,  &D::TStateEdit, &D::TZipEdit,
                                                      &D::TCountryEdit, &D::TPhoneEdit, &D::TFaxEdit,   &D::TMailEdit};
    static const std::array<DomainMember, 12> billing = {
        &D::BHandleEdit, &D::BRoleEdit, &D::BNameEdit,    &D::BOrgEdit,   &D::BAddrEdit, &D::BCityEdit,
        &D::BStateEdit,  &D::BZipEdit,  &D::BCountryEdit, &D::BPhoneEdit, &D::BFaxEdit,  &D::BMailEdit};
    if (party == 'T') return tech;
    if (party == 'B') return billing;
    return admin;
}

const std::array<DomainMember, 6>& DomainOrgFields() {
    using D = DomainReg;
    // These run parallel to entries 3 to 8 of a contact: org[1], OAddrEdit, goes with admin[4],
    // AAddrEdit, so index i here matches i + 3 there.
    static const std::array<DomainMember, 6> org = {&D::OOrgNameEdit, &D::OAddrEdit, &D::OCityEdit,
                                                    &D::OStateEdit,   &D::OZipEdit,  &D::OCountryEdit};
    return org;
}

const std::vector<std::string>& AuthSchemeItems() {
    // The spelling matters beyond the list: MailClick compares the scheme with "PGP" and
    // ShownTemplateView looks for "CRYPT-PW", so an entry changed here has to be changed there
    // too.
    static const std::vector<std::string> items = {"MAIL-FROM", "CRYPT-PW", "PGP"};
    return items;
}

const std::vector<std::string>& ContactNotifyUpdatesItems() {
    static const std::vector<std::string> items = {"AFTER-UPDATE", "BEFORE-UPDATE", "NOT-CARE"};
    return items;
}

const std::vector<std::string>& ContactNotifyUseItems() {
    static const std::vector<std::string> items = {"AFTER-USE", "BEFORE-USE", "NOT-CARE"};
    return items;
}

ViewFont TemplateViewFont(RegKind kind) { return {kind == RegKind::Contact ? "Courier" : "Courier New", 11}; }

std::string LocalProcessedStamp() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[128];
    // In the default "C" locale this gives a text such as "03/04/25 14:05:09". strftime returns 0
    // when the result does not fit, and the string built from that length is then empty.
    size_t n = std::strftime(buf, sizeof buf, "%x %X", &tm);
    return std::string(buf, n);
}

}  // namespace vardolin
