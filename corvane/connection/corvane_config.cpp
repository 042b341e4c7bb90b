// The configuration record and the local address query; LoadClientIni has its own file.
#include <corvane/connection/CCorvane.h>

const SClientConfig* CCorvane::GetClientConfig() const {
    return &m_Config;
}

int CCorvane::GetLocalHostIP(wchar_t* buffer, DWORD size) const {
    if (!m_pNetwork) return 0;
    m_pNetwork->GetLocalHostIP(buffer, size);
    return 1;
}
