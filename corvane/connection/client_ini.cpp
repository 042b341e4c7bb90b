// CCorvane::LoadClientIni: the server's address and port from the client's INI file.
#include <corvane/connection/CCorvane.h>

#include <corvane/ini/CIniDocument.h>
#include <corvane/ini/ini_paths.h>
#include <corvane/ini/internal/ini_path_fold.h>

#include <corvane/connection/internal/address_field.h>
#include <corvane/diagnostics/internal/event_log.h>

namespace eventlog = corvane::event_log;

namespace {

constexpr const wchar_t* kSection = L"Server";
constexpr const wchar_t* kDefaultAddress = L"127.0.0.1";

void SetAddress(SClientConfig& config, const std::wstring& address) {
    // A cut address would name another host: an address that does not fit stays empty, so
    // that connecting with it fails visibly.
    if (!corvane::connection::CopyAddressField(config.szServerIP, kCorvaneAddressChars, address)) {
        config.szServerIP[0] = L'\0';
    }
}

}  // namespace

void CCorvane::LoadClientIni(const wchar_t* path) {
    SetAddress(m_Config, kDefaultAddress);
    m_Config.nServerPort = 0;
    if (path == nullptr) return;
    const wchar_t* unreadable = nullptr;
    try {
        CIniDocument doc;
        // A file that is there but cannot be read must not be replaced by the defaults; only a
        // missing file is created with them. The document opens the path in this folded form.
        if (!doc.Load(path, nullptr) &&
            corvane::ini::PathExists(corvane::ini::FoldedPath(path).c_str()))
            return;
        SetAddress(m_Config, doc.GetString(kSection, L"ServerIP", kDefaultAddress, nullptr, 1));
        if (!doc.LastValueDecoded()) unreadable = L"ServerIP";
        m_Config.nServerPort = doc.GetInt(kSection, L"ServerPort", 0, nullptr, 1);
        if (!doc.LastValueDecoded() && unreadable == nullptr) unreadable = L"ServerPort";
        // Writes only when a default was added; the file's other lines keep their bytes, the
        // ones that did not decode included.
        doc.Save(0, nullptr);
    } catch (...) {
        // A code page that cannot be converted (or no memory): the defaults, the file untouched.
        SetAddress(m_Config, kDefaultAddress);
        m_Config.nServerPort = 0;
        return;
    }
    // Said once, however many values: most likely the program reads the file in the wrong code
    // page (CORVANE_ANSI_CODE_PAGE, SetThreadLocale).
    if (unreadable == nullptr) return;
    eventlog::Log(eventlog::kLink, m_nLogSerial, [&] {
        return "the value of " + eventlog::Narrow(unreadable) +
               " could not be read in the ANSI code page";
    });
    OnStatusMessage(103, L"配置文件中的 %s 无法读取", unreadable);
}
