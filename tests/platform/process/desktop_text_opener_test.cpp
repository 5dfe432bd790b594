// The desktop's text handler: which desktop entry the associations name for text, and how its
// Exec line becomes an argument vector for a file.
#include "platform/process/desktop_text_opener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scoped_env.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class TextHandler : public ::testing::Test {
  protected:
    fs::path config() const { return temp.path() / "config"; }
    fs::path data() const { return temp.path() / "data"; }
    fs::path system() const { return temp.path() / "system"; }
    void entry(const fs::path& root, const std::string& id, const std::string& exec) {
        fs::create_directories(root / "applications");
        testsupport::writeFileBytes(root / "applications" / id,
                                    "[Desktop Entry]\nType=Application\nName=X\nExec=" + exec + "\n");
    }
    void defaults(const fs::path& file, const std::string& ids) {
        fs::create_directories(file.parent_path());
        testsupport::writeFileBytes(file,
                                    "[Added Associations]\ntext/plain=other.desktop;\n"
                                    "[Default Applications]\ntext/html=web.desktop\ntext/plain=" +
                                        ids + "\n");
    }

    testsupport::TempFolder temp;
    testsupport::ScopedEnvVar configHome{"XDG_CONFIG_HOME", config().c_str()};
    testsupport::ScopedEnvVar dataHome{"XDG_DATA_HOME", data().c_str()};
    testsupport::ScopedEnvVar dataDirs{"XDG_DATA_DIRS", system().c_str()};
    testsupport::ScopedEnvVar configDirs{"XDG_CONFIG_DIRS", (temp.path() / "etc").c_str()};
};

TEST_F(TextHandler, TheExecLineBecomesAnArgumentVectorForTheFile) {
    const fs::path file = "/tmp/a b/évil.desktop";
    struct Case {
        const char* exec;
        std::vector<std::string> argv;
    } cases[] = {
        {"editor %f", {"editor", "/tmp/a b/évil.desktop"}},
        {"editor --new-window %U", {"editor", "--new-window", "file:///tmp/a%20b/%C3%A9vil.desktop"}},
        {"\"/opt/my editor/bin/ed\" -x \"a \\\"q\\\"\" %F", {"/opt/my editor/bin/ed", "-x", "a \"q\"", file}},
        {"editor", {"editor", file}},  // no field code: the file at the end
        {"editor %i %c --percent=100%% %f", {"editor", "--percent=100%", file}},  // other codes go
    };
    defaults(config() / "mimeapps.list", "probe.desktop;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exec);
        entry(data(), "probe.desktop", c.exec);
        const auto argv = process::textHandlerCommand(file);
        ASSERT_TRUE(argv.has_value());
        EXPECT_EQ(*argv, c.argv);
    }
}

TEST_F(TextHandler, TheFirstDefaultThatExistsIsTakenAndTheUserComesFirst) {
    entry(system(), "system-editor.desktop", "system-editor %f");
    entry(data(), "user-editor.desktop", "user-editor %f");
    defaults(system() / "applications" / "mimeapps.list", "system-editor.desktop");
    EXPECT_EQ(process::textHandlerCommand("/f")->front(), "system-editor");
    // The user's own association wins; a named entry that does not exist is passed over.
    defaults(config() / "mimeapps.list", "gone.desktop;user-editor.desktop;");
    EXPECT_EQ(process::textHandlerCommand("/f")->front(), "user-editor");
    // A name that would leave the applications folder is never taken.
    defaults(config() / "mimeapps.list", "../../x.desktop");
    EXPECT_EQ(process::textHandlerCommand("/f")->front(), "system-editor");
}

TEST_F(TextHandler, NoAssociationMeansNoHandler) {
    EXPECT_FALSE(process::textHandlerCommand("/f").has_value());
    EXPECT_FALSE(process::openAsTextDocument("/f"));
    // An association whose entry has no Exec line is none either.
    defaults(config() / "mimeapps.list", "broken.desktop");
    fs::create_directories(data() / "applications");
    testsupport::writeFileBytes(data() / "applications" / "broken.desktop", "[Desktop Entry]\nName=B\n");
    EXPECT_FALSE(process::textHandlerCommand("/f").has_value());
}

}  // namespace
