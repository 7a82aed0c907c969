#pragma once

// A folder of one test's own under the system's temporary folder, removed with everything in it
// when the helper goes (also when the test fails half-way). Header-only.

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace kovtest {

class TemporaryFolder {
public:
    // `prefix` names the folder, followed by a unique suffix.
    explicit TemporaryFolder(const std::string& prefix = "kov-test")
    {
        std::error_code error;
        const std::filesystem::path base = std::filesystem::temp_directory_path(error);
        std::string pattern
            = ((error ? std::filesystem::path("/tmp") : base) / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code error;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // False when the folder could not be made; path() is empty then.
    bool isValid() const { return !m_path.empty(); }
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace kovtest
