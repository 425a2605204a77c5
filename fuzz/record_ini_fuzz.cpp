// The registration records' reader on any bytes: a value set on a file read
// from the input reads back as set, and every other value stays as it was.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "registration/inifile.h"

using vardolin::IniFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini = IniFile::parse(bytes);
    const std::string once = ini.serialize();
    if (IniFile::parse(once).serialize() != once) std::abort();

    static const char* const names[] = {"DomainName", "AuthInfo", "ContactType", "Invoice"};
    const std::string before = ini.text("DomainReg", "Organization");
    const char* name = names[size % 4];
    const std::string value = "value " + std::to_string(size);
    ini.set("DomainReg", name, value);
    const IniFile back = IniFile::parse(ini.serialize());
    if (back.text("DomainReg", name) != value) std::abort();
    if (back.text("DomainReg", "Organization") != before) std::abort();
    return 0;
}
