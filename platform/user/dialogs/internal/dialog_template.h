#pragma once
// Reader of dialog templates as stored in RT_DIALOG resources, in both the extended layout
// (DIALOGEX: version 1, signature 0xFFFF) and the plain one. Positions and sizes are in dialog
// units; converting them to pixels is the dialog manager's business.
#include <cstddef>
#include <string>
#include <vector>

#include <platform/base/export.h>
#include <platform/base/types.h>
#include <platform/user/resources/internal/res_file.h>

namespace platform {

struct PLATFORM_API DialogItemTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;             // 16 bits wide in the plain layout
    ResId windowClass;        // an ordinal for the predefined classes (0x80 button, ...)
    ResId title;              // text, or an ordinal naming a resource (an icon, a bitmap)
    std::vector<BYTE> extra;  // creation data

    // The class name, with the predefined ordinals spelled out ("Button", "Edit", "Static",
    // "ListBox", "ScrollBar", "ComboBox"); empty for an unknown ordinal.
    std::wstring ClassName() const;
};

struct DialogTemplate {
    bool extended = false;
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    SHORT x = 0, y = 0, cx = 0, cy = 0;
    ResId menu;         // id 0: none
    ResId windowClass;  // id 0: the default dialog class
    std::wstring title;
    bool hasFont = false;  // DS_SETFONT (or DS_SHELLFONT) set
    WORD pointSize = 0;
    WORD weight = 0;  // extended layout only
    bool italic = false;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItemTemplate> items;
};

// Reads a whole template. False on truncated or malformed bytes (an item past the end, an
// unterminated string); `error`, when given, says where.
PLATFORM_API bool ReadDialogTemplate(const void* data, std::size_t size, DialogTemplate& out,
                                     std::string* error = nullptr);

}  // namespace platform
