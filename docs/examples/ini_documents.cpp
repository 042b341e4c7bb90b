// An INI document: a missing file read with defaults added, a value set, the whole saved, then
// read back. Run it in a folder of its own: it writes game/client.ini there.
#include <cstdio>
#include <string>

// [docs:ini]
#include <corvane/ini/CIniDocument.h>

int SaveSettings() {
    CIniDocument doc;
    doc.Load(L"game/client.ini", nullptr);  // 0: missing (it is created on save)
    // The last argument 1: a missing key is added with the default.
    std::wstring host = doc.GetString(L"Server", L"ServerIP", L"127.0.0.1", nullptr, 1);
    int port = doc.GetInt(L"Server", L"ServerPort", 0, nullptr, 1);
    doc.SetString(L"Peer", L"RendezvousPort", L"7001", L"UDP port of the peer rendezvous");
    if (doc.Save(0, nullptr) != 1) return 1;  // the old file is as it was
    std::printf("server %ls:%d\n", host.c_str(), port);
    return 0;
}
// [docs-end:ini]

int main() {
    if (SaveSettings() != 0) {
        std::puts("the settings could not be saved");
        return 1;
    }
    CIniDocument again;
    if (again.Load(L"game/client.ini", nullptr) != 1) return 1;
    if (again.GetInt(L"Peer", L"RendezvousPort", 0, nullptr, 0) != 7001) return 1;
    std::puts("saved and read back");
    return 0;
}
