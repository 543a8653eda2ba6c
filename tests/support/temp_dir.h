// A private directory for the files one test writes, removed with everything
// in it when the object goes. Made under TMPDIR (else /tmp); when no
// directory can be made the test fails at once.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

class TempDir {
public:
    TempDir()
    {
        char const* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/sorvel-test-XXXXXX";
        if (mkdtemp(pattern.data()))
            m_path = pattern;
        else
            ADD_FAILURE() << "cannot make a temporary directory from " << pattern;
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(TempDir const&) = delete;
    TempDir& operator=(TempDir const&) = delete;

    std::string const& path() const { return m_path; }
    // The path of `name` inside the directory.
    std::string file(std::string const& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// Makes `dir` the working directory for the object's life.
class WorkingDirectory {
public:
    explicit WorkingDirectory(std::string const& dir)
    {
        std::error_code error;
        m_old = std::filesystem::current_path(error);
        std::filesystem::current_path(dir, error);
        if (error)
            ADD_FAILURE() << "cannot change to " << dir;
    }
    ~WorkingDirectory()
    {
        std::error_code error;
        std::filesystem::current_path(m_old, error);
        if (error)
            ADD_FAILURE() << "cannot change back to " << m_old;
    }
    WorkingDirectory(WorkingDirectory const&) = delete;
    WorkingDirectory& operator=(WorkingDirectory const&) = delete;

private:
    std::filesystem::path m_old;
};
