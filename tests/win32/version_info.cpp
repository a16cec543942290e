// Prints what Windows reads from a program's resources, one "key=value" line
// each, in UTF-8: the version information's strings and the application
// manifest (its lines after "manifest=").
//   version_info PROGRAM.exe
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

// The length -1 makes each conversion include the terminating null, so printf can take the buffers
// as they are. When the value's conversion returns 0, as it does when the UTF-8 form exceeds the
// buffer, the key is printed with nothing after "=".
void Print(const wchar_t* key, const wchar_t* value) {
    char text[4096];
    const int n = WideCharToMultiByte(CP_UTF8, 0, value, -1, text, sizeof text, nullptr, nullptr);
    char name[256];
    WideCharToMultiByte(CP_UTF8, 0, key, -1, name, sizeof name, nullptr, nullptr);
    std::printf("%s=%s\n", name, n > 0 ? text : "");
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const wchar_t* program = argv[1];
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeW(program, &handle);
    if (size == 0) {
        std::printf("no version information\n");
        return 1;
    }
    std::string data(size, '\0');
    if (!GetFileVersionInfoW(program, 0, size, data.data())) return 1;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    // The pointers VerQueryValueW returns point into data, so data must outlive their use.
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr) {
        // Each 32-bit half packs two numbers, high word first: 0x00010002 and 0x00030004 print as
        // 1.2.3.4.
        std::printf("fixed=%u.%u.%u.%u\n", static_cast<unsigned>(HIWORD(fixed->dwFileVersionMS)),
                    static_cast<unsigned>(LOWORD(fixed->dwFileVersionMS)),
                    static_cast<unsigned>(HIWORD(fixed->dwFileVersionLS)),
                    static_cast<unsigned>(LOWORD(fixed->dwFileVersionLS)));
    }
    for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileVersion", L"FileDescription",
                               L"LegalCopyright", L"OriginalFilename", L"CompanyName"}) {
        // Only this one language and code page block is searched; a key absent from it prints no
        // line.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
        wchar_t* value = nullptr;
        if (VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) && value != nullptr) {
            Print(key, value);
        }
    }
    // Mapped as data, the program's resources can be read without running any of its code.
    HMODULE module = LoadLibraryExW(program, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return 1;
    HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));  // RT_MANIFEST
    if (resource != nullptr) {
        // Resource data carries no terminating null, so its size bounds the print, which must come
        // before FreeLibrary unmaps the text.
        const auto* text = static_cast<const char*>(LockResource(LoadResource(module, resource)));
        std::printf("manifest=\n%.*s\n", static_cast<int>(SizeofResource(module, resource)), text);
    }
    FreeLibrary(module);
    return 0;
}
