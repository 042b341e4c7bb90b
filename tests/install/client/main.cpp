// Derives from both libraries' classes and calls them, as a game client does; prints the
// version it was compiled against and runs with, and the font configuration the library found.
#include <corvane/connection/CCorvane.h>
#include <corvaneui/table/CGTable.h>
#include <corvaneui/table/CPlayer.h>
#include <platform/base/corvane_version.h>
#include <platform/gdi/text/font_testing.h>

#include <cstdio>

namespace {

class Client : public CCorvane {
protected:
    void OnStatusMessage(int, const wchar_t*, ...) override {}
    void OnConnectionInit(BOOL) override {}
};

class Table : public CGTable {
public:
    void OnDraw(CDC*, CDC*) override {}
    void OnUpdate(UINT) override {}
};

}  // namespace

int main() {
    if (CorvaneCheckModuleVersion(20110923) != 1) return 1;
    Client client;
    wchar_t address[64] = {};
    if (client.GetLocalHostIP(address, 64) != 1 || address[0] == L'\0') return 2;

    Table table;
    table.Create(7, 4);
    CPlayer player;
    if (!table.TakeSeat(2, &player, 0) || table.IsTableEmpty(nullptr)) return 3;
    std::printf("compiled against %s, runs with %s\n", CORVANE_VERSION_STRING, CorvaneVersion());
    std::printf("font configuration %s\n", platform::GetFontSetForTesting().configFile.c_str());
    std::puts("installed client ok");
    return 0;
}
