/*
 * Moves registration items between the form structures in memory, one record file per item, and
 * the defaults in the settings store. Tables that pair a value name with a member pointer drive
 * these moves, so saving and loading walk the same list and cannot drift apart. Loading a record
 * or the defaults assigns the fields directly, and the domain and host forms then run their scheme
 * rule to bring the password box into line. The radio, copy and clear handlers change only the
 * data in memory. Record writers return an error text, while the name list and defaults savers
 * show a box themselves and return false.
 */
#include "registration/records.h"

#include <algorithm>
#include <system_error>

#include "core/settings.h"
#include "core/settings_store.h"
#include "core/text.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "registration/inifile.h"
#include "registration/templates.h"

namespace vardolin {

namespace fs = std::filesystem;

namespace {

// --- record layouts ---

template <class Item>
struct RecordValue {
    // Only the pointer is kept, so the name's text must live as long as the static tables built
    // from this type.
    const char* name;
    std::string Item::*member;
};

// The fields of `fields` but the one named `skipped`, in their order.
template <class Item>
std::vector<RecordValue<Item>> recordValuesBut(const std::vector<NamedField<Item>>& fields, std::string_view skipped) {
    std::vector<RecordValue<Item>> v;
    // The view makes this a comparison of the text; two plain char pointers would be compared by
    // address.
    for (const auto& f : fields)
        if (std::string_view(f.name) != skipped) v.push_back({f.name, f.member});
    return v;
}

// Every text field of a domain and of a host but its name, in the order of
// the tabs.
const std::vector<RecordValue<DomainReg>>& domainRecordValues() {
    // Built on the first call and kept. The table's order is also the order of the lines in a new
    // record, because IniFile::set() puts each new value at the end of its section.
    static const auto values = recordValuesBut(DomainFields(), "DomainNameEdit");
    return values;
}

const std::vector<RecordValue<HostReg>>& hostRecordValues() {
    static const auto values = recordValuesBut(HostFields(), "HostName");
    return values;
}

// The contact's values after "ContactType"; "Public" stands between the
// authentication type and the authorization type.
const std::vector<RecordValue<ContactReg>>& contactRecordValues() {
    using C = ContactReg;
    // Several names here differ from those in contactDefaults(): ContactNotifyUpdates is
    // "NotifyUp" in a record but "ContactNotifyUpdates" in the settings store. Unlike the domain
    // and host tables, this one includes the item's own name. Renaming an entry would leave the
    // values in existing records unread.
    static const std::vector<RecordValue<C>> values = {
        {"NotifyUp", &C::ContactNotifyUpdates},
        {"NotifyUse", &C::ContactNotifyUse},
        {"ContactAuthenticationType", &C::ContactAuthenticationType},
        {"Public", &C::publicFlag},
        {"ContactAuthorizationType", &C::ContactAuthorizationType},
        {"ContactAuthorizationInfo", &C::ContactAuthorizationInfo},
        {"ContactAuthenticationInfo", &C::ContactAuthenticationInfo},
        {"ContactNicHandle", &C::ContactNicHandle},
        {"ContactRole", &C::ContactRole},
        {"Contactname", &C::Contactname},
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
    return values;
}

// Reads the record file as it stands (empty when it does not exist yet), lets
// `fill` set the values, and writes it back atomically.
template <class Fill>
std::string rewriteRecord(const fs::path& file, Fill fill) {
    IniFile ini;
    std::error_code ec;
    if (fs::exists(file, ec)) {
        auto bytes = platform::readFile(file);
        // Stopping here keeps the old file. Going on with an empty IniFile would replace it and
        // lose the lines that `fill` does not set.
        if (!bytes) return "the record already there could not be read";
        ini = IniFile::parse(*bytes);
    }
    // `fill` only calls set(), so lines of the old record that it does not name are written back
    // as they were.
    fill(ini);
    // A record holds the item's password: only its owner may read it.
    return WritePrivateFile(file, ini.serialize());
}

// The record file of the name now in the kind's name field, when it exists.
std::optional<IniFile> findRecord(Workspace& ws, RegKind kind, const std::string& name, std::string& recordFile) {
    EnsureKindFolder(ws, kind);
    // Set before any check, so the form gets the path text even when the name is unusable or has
    // no record yet.
    recordFile = platform::joinPath(KindFolderText(ws, kind), name + ".ini");
    // The name becomes part of a path, so it is checked before the file is looked up.
    if (!IsUsableItemName(name)) return std::nullopt;
    auto file = ws.locate(recordFile);
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
    auto bytes = platform::readFile(*file);
    if (!bytes) return std::nullopt;
    return IniFile::parse(*bytes);
}

// A name without a record after one with a record is another item: the
// earlier item's operation (a "Delete" say) must not carry over to it.
template <class Form, class ToNew>
bool leftRecord(Form& form, ToNew toNew) {
    // The reset happens once, on the step from a shown record to a name without one. While further
    // names without a record are typed, an operation the user picks, such as "M", stays. The
    // result is false in either case, so the loaders can return this call directly.
    if (form.recordShown) toNew();
    form.recordShown = false;
    return false;
}

// --- defaults ---

template <class Item>
struct DefaultValue {
    // Owns its text, unlike RecordValue, because domainDefaults() puts some names together at run
    // time.
    std::string name;
    std::string Item::*member;
};

const std::vector<DefaultValue<DomainReg>>& domainDefaults() {
    using D = DomainReg;
    static const std::vector<DefaultValue<D>> values = [] {
        std::vector<DefaultValue<D>> v = {
            {"Name", &D::DomainNameEdit},   {"AuthInfo", &D::AuthInfoEdit}, {"AuthScheme", &D::AuthScheme},
            {"Purpose", &D::PurposeEdit},   {"OrgName", &D::OOrgNameEdit},  {"OAddr", &D::OAddrEdit},
            {"OCity", &D::OCityEdit},       {"OState", &D::OStateEdit},     {"OZip", &D::OZipEdit},
            {"OCountry", &D::OCountryEdit},
        };
        // Adds twelve values for each party by joining its letter and a suffix: 'T' with "Handle"
        // gives "THandle". The suffixes must stand in the same order as the members in
        // DomainContactFields(), as they are paired by index alone; a swapped pair would store one
        // field under another's name.
        for (char party : {'A', 'T', 'B'}) {
            const char* org = party == 'B' ? "Org" : "AOrg";  // "AAOrg", "TAOrg", "BOrg"
            const char* suffixes[12] = {"Handle", "Role", "Name",    org,     "Addr", "City",
                                        "State",  "Zip",  "Country", "Phone", "Fax",  "Mail"};
            const auto& fields = DomainContactFields(party);
            for (size_t i = 0; i < 12; ++i) v.push_back({std::string(1, party) + suffixes[i], fields[i]});
        }
        v.insert(v.end(), {{"PriNS", &D::PriNSEdit},
                           {"PriNSIP", &D::PriNSIPEdit},
                           {"SecNS", &D::SecNSEdit},
                           {"SecNSIP", &D::SecNSIPEdit},
                           {"ThirdNS", &D::ThirdNSEdit},
                           {"ThirdNSIP", &D::ThirdNSIPEdit},
                           {"FourthNS", &D::fourthnsedit},
                           {"FourthNSIP", &D::fourthnsipedit}});
        return v;
    }();
    return values;
}

const std::vector<DefaultValue<HostReg>>& hostDefaults() {
    using H = HostReg;
    static const std::vector<DefaultValue<H>> values = [] {
        std::vector<DefaultValue<H>> v = {{"HostAuthScheme", &H::HostAuthScheme},
                                          {"AuthInfo", &H::HostAuthInfo},
                                          {"HostHandle", &H::HostNicHandle},
                                          {"HostName", &H::HostName},
                                          {"HostIPAddress", &H::HostIPAddress}};
        // The host's contact fields are taken over from HostFields() under their own names, so a
        // field added there with the "HC" prefix gets a default without a change here. The five
        // values above are listed by hand because some store names differ from the member names,
        // such as "HostHandle" for HostNicHandle.
        for (const auto& f : HostFields())
            if (startsWith(f.name, "HC")) v.push_back({f.name, f.member});
        return v;
    }();
    return values;
}

const std::vector<DefaultValue<ContactReg>>& contactDefaults() {
    using C = ContactReg;
    static const std::vector<DefaultValue<C>> values = {
        {"ContactNotifyUpdates", &C::ContactNotifyUpdates},
        {"ContactNotifyUse", &C::ContactNotifyUse},
        {"ContactAuthorizationType", &C::ContactAuthorizationType},
        {"ContactAuthorizationInfo", &C::ContactAuthorizationInfo},
        {"ContactAuthenticationType", &C::ContactAuthenticationType},
        {"ContactAuthenticationInfo", &C::ContactAuthenticationInfo},
        {"ContactNicHandle", &C::ContactNicHandle},
        {"ContactRole", &C::ContactRole},
        {"Contactname", &C::Contactname},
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
    return values;
}

// Tells whether a settings load takes this value up again. Saving writes all the table's values to
// the store, but the working state and the forms only deal with those listed here.
bool readsBack(std::string_view section, std::string_view name) {
    const auto& names = RegistrationValueNames(section);
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A store value holds no line break: the lines of the comments are joined by
// a blank, so that no two words run together.
std::string storeText(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // CR LF counts as one break: "a\r\nb" gives "a b", while "a\n\nb" gives "a" and "b" with
        // two blanks between them.
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < value.size() && value[i + 1] == '\n') ++i;
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::filesystem::path storeFile(const Workspace& ws) {
    return ws.settingsFile.empty() ? DefaultSettingsFile() : ws.settingsFile;
}

// Writes the defaults of a section. Its passwords (`passwords`, value names)
// are written only when the user chose to keep them; otherwise the ones the
// store holds are taken out of it.
template <class Item>
bool saveDefaults(Workspace& ws, std::string_view section, const Item& r, const std::vector<DefaultValue<Item>>& values,
                  std::map<std::string, std::string>& held, const std::vector<std::string>& passwords,
                  bool keepPassword) {
    const fs::path file = storeFile(ws);
    // The store is read afresh, changed in memory and written back whole, so settings outside this
    // section are kept. If it cannot be read, nothing is written, as that would replace those
    // settings with an almost empty store.
    StoreRead read = ReadSettingsStore(file);
    if (!read.error.empty()) {
        ws.prompter.message(
            "Vardolin could not save its settings (" + read.error + "). The settings file was left as it was.",
            "Error!");
        return false;
    }
    auto isPassword = [&](const std::string& name) {
        return std::find(passwords.begin(), passwords.end(), name) != passwords.end();
    };
    SetKeepRegistrationPassword(read.store, section, keepPassword);
    // Without keepPassword the password values are skipped here, so what the user typed in those
    // fields does not reach the store.
    for (const auto& v : values)
        if (keepPassword || !isPassword(v.name)) read.store.set(section, v.name, storeText(r.*v.member));
    if (std::string error = WriteSettingsStore(file, read.store); !error.empty()) {
        ws.prompter.message(
            "Vardolin could not save its settings (" + error + "). The settings file was left as it was.", "Error!");
        return false;
    }
    // The working state follows only after the write has succeeded, so a failed save leaves it as
    // it was. Passwords that were not kept are held as empty texts, and a later applyDefaults()
    // then empties their fields. The texts pass through storeText() again so that they equal what
    // was stored.
    for (const auto& v : values)
        if (readsBack(section, v.name))
            held[v.name] = keepPassword || !isPassword(v.name) ? storeText(r.*v.member) : std::string();
    held[std::string(kKeepPasswordValue)] = keepPassword ? "true" : "false";
    return true;
}

template <class Item>
void applyDefaults(std::string_view section, Item& r, const std::vector<DefaultValue<Item>>& values,
                   const std::map<std::string, std::string>& held) {
    for (const auto& v : values) {
        // A field whose value is not read back keeps its present text; one that is read back but
        // missing from `held` is emptied.
        if (!readsBack(section, v.name)) continue;
        auto it = held.find(v.name);
        r.*v.member = it == held.end() ? std::string() : it->second;
    }
}

// --- scheme rule ---

void schemeRule(const std::string& scheme, bool& enabled, std::string& caption) {
    // Writes through references into the calling form, which lets the domain and host forms share
    // the rule although their members have different names.
    if (scheme == "CRYPT-PW") {
        caption = "Password";
        enabled = true;
    } else if (scheme == "MAIL-FROM" || scheme == "PGP") {
        caption = "n/a";
        enabled = false;
    }
}

// --- copy and clear ---

void copyParty(DomainReg& r, char from, char to) {
    const auto& org = DomainOrgFields();
    if (from == 'O') {
        const auto& target = DomainContactFields(to);
        // A contact's list starts with handle, role and name, so the organisation fields begin at
        // index 3. Copying from "Org" therefore leaves the contact's first three fields alone, as
        // well as those past the organisation's, such as the phone.
        for (size_t i = 0; i < org.size(); ++i) r.*target[3 + i] = r.*org[i];
    } else if (to == 'O') {
        const auto& source = DomainContactFields(from);
        for (size_t i = 0; i < org.size(); ++i) r.*org[i] = r.*source[3 + i];
    } else {
        const auto& source = DomainContactFields(from);
        const auto& target = DomainContactFields(to);
        // Between two contacts the whole list is copied, handle and role included. Both lists must
        // have the same order, since the fields are matched by index.
        for (size_t i = 0; i < source.size(); ++i) r.*target[i] = r.*source[i];
    }
}

// The three pages other than `page`, in the order Org, Admin, Technical, Billing.
std::vector<char> otherPages(char page) {
    std::vector<char> out;
    for (char p : {'O', 'A', 'T', 'B'})
        if (p != page) out.push_back(p);
    return out;
}

}  // namespace

// --- record files ---

std::string WriteDomainRecord(const DomainReg& r, const fs::path& file) {
    return rewriteRecord(file, [&](IniFile& ini) {
        for (const auto& v : domainRecordValues()) ini.set("DomainReg", v.name, r.*v.member);
        // With any other invoice choice nothing is set, so an "Invoice" line already in the file
        // stays.
        if (r.invoice == "P" || r.invoice == "E") ini.set("DomainReg", "Invoice", r.invoice);
    });
}

std::string WriteHostRecord(const HostReg& r, const fs::path& file) {
    return rewriteRecord(file, [&](IniFile& ini) {
        // Set before the table's values so that a new record starts with its operation.
        ini.set("HostReg", "HostType", r.operation);
        for (const auto& v : hostRecordValues()) ini.set("HostReg", v.name, r.*v.member);
    });
}

std::string WriteContactRecord(const ContactReg& r, const fs::path& file) {
    return rewriteRecord(file, [&](IniFile& ini) {
        ini.set("ContactReg", "ContactType", r.operation);
        for (const auto& v : contactRecordValues()) ini.set("ContactReg", v.name, r.*v.member);
    });
}

// The name field picks the record and is not itself overwritten, because the domain table leaves
// it out. The operation is not part of the record, so the form keeps its current one when a record
// is found.
bool LoadDomainRecord(Workspace& ws, DomainForm& form) {
    auto ini = findRecord(ws, RegKind::Domain, form.reg.DomainNameEdit, form.recordFile);
    if (!ini) return leftRecord(form, [&] { NewDomainRadioClick(form); });
    form.recordShown = true;
    for (const auto& v : domainRecordValues()) form.reg.*v.member = ini->text("DomainReg", v.name);
    const std::string invoice = ini->text("DomainReg", "Invoice");
    // A missing or unknown value leaves the form's choice as it was, so the radio buttons do not
    // end up with none selected.
    if (invoice == "E" || invoice == "P") form.reg.invoice = invoice;
    // Must follow the loop: the rule reads the AuthScheme just loaded to enable and caption the
    // password field.
    AuthSchemeChange(form);
    return true;
}

bool LoadHostRecord(Workspace& ws, HostForm& form) {
    auto ini = findRecord(ws, RegKind::Host, form.reg.HostName, form.recordFile);
    if (!ini) return leftRecord(form, [&] { NewHostRadioClick(form); });
    form.recordShown = true;
    // The table does not hold "HostType", so the operation written by WriteHostRecord() is not
    // taken from the file and the form keeps its own.
    for (const auto& v : hostRecordValues()) form.reg.*v.member = ini->text("HostReg", v.name);
    HostAuthSchemeChange(form);
    return true;
}

bool LoadContactRecord(Workspace& ws, ContactForm& form) {
    auto ini = findRecord(ws, RegKind::Contact, form.reg.Contactname, form.recordFile);
    if (!ini) return leftRecord(form, [&] { NewContactRadioClick(form); });
    form.recordShown = true;
    ContactReg& r = form.reg;
    // Remembered before the loop, because the loop overwrites publicFlag too, with an empty text
    // when the record has no "Public". Anything but "Y" or "N" then gives way to the earlier
    // choice.
    const std::string previousPublic = r.publicFlag;
    for (const auto& v : contactRecordValues()) r.*v.member = ini->text("ContactReg", v.name);
    if (r.publicFlag != "Y" && r.publicFlag != "N") r.publicFlag = previousPublic;
    return true;
}

bool LoadRecord(Workspace& ws, RegistrationForms& forms, RegKind kind) {
    switch (kind) {
        case RegKind::Domain: return LoadDomainRecord(ws, forms.domain);
        case RegKind::Host: return LoadHostRecord(ws, forms.host);
        case RegKind::Contact: return LoadContactRecord(ws, forms.contact);
    }
    return false;
}

// --- name lists ---

std::string_view NameListFile(RegKind kind) {
    switch (kind) {
        case RegKind::Domain: return "domains.cbx";
        case RegKind::Host: return "hosts.cbx";
        case RegKind::Contact: return "Contacts.cbx";
    }
    return "domains.cbx";
}

// Returns the live list of the working state, not a copy; AddToNameList() changes it through this
// reference.
std::vector<std::string>& NameList(Workspace& ws, RegKind kind) {
    switch (kind) {
        case RegKind::Domain: return ws.registration.DomainNameEdit;
        case RegKind::Host: return ws.registration.HostName;
        case RegKind::Contact: return ws.registration.Contactname;
    }
    return ws.registration.DomainNameEdit;
}

bool SaveNameList(Workspace& ws, RegKind kind) {
    const std::string name(NameListFile(kind));
    const fs::path folder = DataFolder(ws);
    const std::string pathText = platform::joinPath(folder.string(), name);
    // The folder must exist before the file in it is located and written, as on a first run it may
    // not be there yet.
    if (std::string error = MakePrivateFolder(folder); !error.empty()) {
        ReportFileError(ws, pathText, error);
        return false;
    }
    auto file = ws.locateForWrite(pathText);
    if (!file) {
        ReportFileError(ws, pathText, "the data folder cannot be resolved");
        return false;
    }
    if (std::string error = WritePrivateFile(*file, platform::joinLinesCrLf(NameList(ws, kind))); !error.empty()) {
        ReportFileError(ws, pathText, error);
        return false;
    }
    return true;
}

void SortContactList(std::vector<std::string>& list) {
    // Names that differ only in case compare equal, and the stable sort keeps them in their
    // earlier order: "bob", "Ann", "ann" becomes "Ann", "ann", "bob".
    std::stable_sort(list.begin(), list.end(),
                     [](const std::string& a, const std::string& b) { return lessIgnoreCase(a, b); });
}

bool AddToNameList(Workspace& ws, RegKind kind, const std::string& name) {
    auto& list = NameList(ws, kind);
    // The comparison is exact, so "Ann" and "ann" are two entries. A name already listed returns
    // early, without sorting or writing the file.
    if (std::find(list.begin(), list.end(), name) != list.end()) return true;
    list.push_back(name);
    if (kind == RegKind::Contact) SortContactList(list);
    return SaveNameList(ws, kind);
}

// --- defaults ---

bool SaveDomainDefaults(Workspace& ws, const DomainReg& r, bool keepPassword) {
    return saveDefaults(ws, "DomainReg", r, domainDefaults(), ws.registration.DomainReg,
                        RegistrationPasswordValues("DomainReg"), keepPassword);
}

bool SaveHostDefaults(Workspace& ws, const HostReg& r, bool keepPassword) {
    return saveDefaults(ws, "HostReg", r, hostDefaults(), ws.registration.HostReg,
                        RegistrationPasswordValues("HostReg"), keepPassword);
}

bool SaveContactDefaults(Workspace& ws, const ContactReg& r, bool keepPassword) {
    // The password names are looked up with the contact's authentication type, which the domain
    // and host calls do not pass.
    return saveDefaults(ws, "ContactReg", r, contactDefaults(), ws.registration.ContactReg,
                        RegistrationPasswordValues("ContactReg", r.ContactAuthenticationType), keepPassword);
}

void ApplyRegistrationSettings(Workspace& ws, RegistrationForms& forms) {
    // The defaults go in first, since the scheme rules further down read the AuthScheme and
    // HostAuthScheme set here.
    applyDefaults("DomainReg", forms.domain.reg, domainDefaults(), ws.registration.DomainReg);
    applyDefaults("HostReg", forms.host.reg, hostDefaults(), ws.registration.HostReg);
    applyDefaults("ContactReg", forms.contact.reg, contactDefaults(), ws.registration.ContactReg);
    forms.domain.keepPassword = KeepsRegistrationPassword(ws, "DomainReg");
    forms.host.keepPassword = KeepsRegistrationPassword(ws, "HostReg");
    forms.contact.keepPassword = KeepsRegistrationPassword(ws, "ContactReg");
    AuthSchemeChange(forms.domain);
    HostAuthSchemeChange(forms.host);
    SortContactList(ws.registration.Contactname);
    // The lists may have changed under the chosen entries.
    forms.domain.nameIndex = forms.host.nameIndex = forms.contact.nameIndex = -1;
}

// --- form rules ---

void AuthSchemeChange(DomainForm& form) {
    schemeRule(form.reg.AuthScheme, form.AuthInfoEditEnabled, form.AuthInfoLabel);
}

void HostAuthSchemeChange(HostForm& form) {
    schemeRule(form.reg.HostAuthScheme, form.HostAuthInfoEnabled, form.HostAuthInfoLabel);
}

void NewDomainRadioClick(DomainForm& form) { form.reg.operation = "N"; }
void ModifyDomainRadioClick(DomainForm& form) { form.reg.operation = "M"; }

void DeleteDomainRadioClick(Workspace& ws, DomainForm& form) {
    form.reg.operation = "D";
    // The operation is already "D" while the question is open. Any answer but Yes ends on "N",
    // even if "M" was chosen before.
    if (ws.prompter.ask(DialogKind::Warning, "You just chose to DELETE a domain.  Is this what you really want to do?",
                        {Button::Yes, Button::No}) != Button::Yes)
        NewDomainRadioClick(form);
}

void NewHostRadioClick(HostForm& form) {
    form.reg.operation = "N";
    // A new host has its handle field disabled; modifying or deleting one enables it.
    form.HostNicHandleEnabled = false;
}

void ModifyHostRadioClick(HostForm& form) {
    form.reg.operation = "M";
    form.HostNicHandleEnabled = true;
}

void DeleteHostRadioClick(Workspace& ws, HostForm& form) {
    form.reg.operation = "D";
    if (ws.prompter.ask(DialogKind::Warning, "You just chose to DELETE a host.  Is this what you really want to do?",
                        {Button::Yes, Button::No}) == Button::Yes)
        form.HostNicHandleEnabled = true;
    else NewHostRadioClick(form);
}

void NewContactRadioClick(ContactForm& form) {
    form.reg.operation = "N";
    form.ContactAuthorizationInfoEnabled = false;
    form.ContactAuthorizationTypeEnabled = false;
    form.ContactNicHandleEnabled = false;
}

void ModifyContactRadioClick(ContactForm& form) {
    form.reg.operation = "M";
    form.ContactAuthorizationInfoEnabled = true;
    form.ContactAuthorizationTypeEnabled = true;
    form.ContactNicHandleEnabled = true;
    form.ContactRoleEnabled = true;
    // Comes after the general enabling above, which would otherwise undo it: with "MAIL-FROM" the
    // authorization info stays disabled.
    if (form.reg.ContactAuthorizationType == "MAIL-FROM") form.ContactAuthorizationInfoEnabled = false;
}

void DeleteContactRadioClick(Workspace& ws, ContactForm& form) {
    form.reg.operation = "D";
    // The answer serves directly as the enabled state of the four fields below.
    const bool yes =
        ws.prompter.ask(DialogKind::Warning, "You just chose to DELETE a contact.  Is this what you really want to do?",
                        {Button::Yes, Button::No}) == Button::Yes;
    form.ContactAuthorizationInfoEnabled = yes;
    form.ContactAuthorizationTypeEnabled = yes;
    form.ContactNicHandleEnabled = yes;
    form.ContactRoleEnabled = yes;
    if (!yes) NewContactRadioClick(form);
}

const std::vector<std::string>& DomainCopyButtons() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        // Gives 28 names, seven for each page. The Billing page's seventh button is called
        // "BitBtn32", and DomainCopyClick() does not accept "B7".
        for (char p : {'O', 'A', 'T', 'B'})
            for (int i = 1; i <= 7; ++i)
                v.push_back(p == 'B' && i == 7 ? "BitBtn32" : std::string(1, p) + char('0' + i));
        return v;
    }();
    return names;
}

bool DomainCopyClick(DomainReg& r, std::string_view button) {
    char page = 0;
    int number = 0;
    // Turns the name into a page letter and a number from 1 to 7. The size is tested before the
    // characters are read, so an empty name is simply refused.
    if (button == "BitBtn32") {
        page = 'B';
        number = 7;
    } else if (button.size() == 2 && std::string_view("OATB").find(button[0]) != std::string_view::npos &&
               button[1] >= '1' && button[1] <= '7' && button != "B7") {
        page = button[0];
        number = button[1] - '0';
    } else {
        return false;
    }
    // The numbers mean positions in this list: 1 to 3 copy from the page to one other, 4 to all
    // three, 5 to 7 from one other into the page. For "A2" the others are O, T, B, and index 1
    // copies Admin to Technical. For "T6" they are O, A, B, and index 6 - 5 = 1 copies Admin into
    // Technical.
    const std::vector<char> others = otherPages(page);
    if (number <= 3) {
        copyParty(r, page, others[size_t(number - 1)]);
    } else if (number == 4) {
        for (char to : others) copyParty(r, page, to);
    } else {
        copyParty(r, others[size_t(number - 5)], page);
    }
    return true;
}

bool DomainClearClick(DomainReg& r, std::string_view button) {
    auto clearOrg = [&] {
        for (auto m : DomainOrgFields()) (r.*m).clear();
    };
    auto clearParty = [&](char party) {
        for (auto m : DomainContactFields(party)) (r.*m).clear();
    };
    auto clearServers = [&] {
        for (auto m :
             {&DomainReg::PriNSEdit, &DomainReg::PriNSIPEdit, &DomainReg::SecNSEdit, &DomainReg::SecNSIPEdit,
              &DomainReg::ThirdNSEdit, &DomainReg::ThirdNSIPEdit, &DomainReg::fourthnsedit, &DomainReg::fourthnsipedit})
            (r.*m).clear();
    };
    // The buttons of a single page or of the name servers empty only their own fields and leave
    // the operation alone.
    if (button == "O8") clearOrg();
    else if (button == "A8") clearParty('A');
    else if (button == "T8") clearParty('T');
    else if (button == "BitBtn33") clearParty('B');
    else if (button == "BitBtn3") clearServers();
    else if (button == "BitBtn4") {
        // Every text field of the domain's pages; the cleared form is a new
        // item again.
        for (const auto& f : DomainFields()) (r.*f.member).clear();
        r.operation = "N";
    } else {
        return false;
    }
    return true;
}

void HostCancelClick(HostForm& form) {
    // The list includes HostName, so the name goes as well. The operation is no entry of it and is
    // put back by the call below, which also disables the handle field.
    for (const auto& f : HostFields()) (form.reg.*f.member).clear();
    NewHostRadioClick(form);
}

void ContactClearClick(ContactForm& form) {
    for (const auto& f : ContactFields()) (form.reg.*f.member).clear();
    // Goes through the radio handler and not a plain assignment, so that the authorization and
    // handle fields are disabled along with the change to "N".
    NewContactRadioClick(form);
}

}  // namespace vardolin
