// A fresh home and a logged-in character for the chat-log file tests, with
// the helpers they share: ticks, said lines, folders in a file's place.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "chat/LogHandler.h"
#include "core/AtomicFile.h"
#include "core/Globals.h"
#include "core/Hub.h"
#include "host/HostTestFixture.h"
#include "settings_view/ControlHandler.h"
#include "sim/SimCheckBox.h"
#include "sim/SimView.h"

namespace mellox::test {

namespace fs = std::filesystem;

inline constexpr const char* kStyle = R"(<?xml-stylesheet type="text/xsl" href="style/melloxlog.xsl"?>)";

class ChatLogFileTest : public HostTest {
 protected:
  void SetUp() override { Fresh(); }
  void TearDown() override {
    SetAtomicWriteFaultForTesting(nullptr);
    SetWriteRoomForTesting(std::nullopt);
    HostTest::TearDown();
  }
  // A new home (no settings, data or log files of earlier rounds) and a login.
  // blockFolder: the game's folder is taken by a file, so no log folder can be made.
  void Fresh(const std::string& chatLog = "", bool blockFolder = false,
             const std::function<void()>& editDefaults = {}) {
    if (host) host->UnloadPlugin();
    host.reset();
    fs::remove_all(home.path());
    fs::create_directories(home.path());
    Start(true);
    RouteOwnLinesToMain();
    if (!chatLog.empty()) {
      EditDefaults(R"(<Chat_Log enabled="False" max="100" auto="False" timestamp="False" xml="False" bydate="False")",
                   chatLog);
    }
    if (editDefaults) editDefaults();
    if (blockFolder) BlockFolder();
    errors.clear();
    Login();
  }
  void EditDefaults(const std::string& from, const std::string& to) {
    std::string text = ReadText(DefaultsFile());
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    std::ofstream(DefaultsFile(), std::ios::binary) << text;
  }
  void BlockFolder() {
    fs::remove_all(GameFolder());
    std::ofstream(GameFolder()) << "not a folder";
  }
  // The game's folder back as the game makes it, without the log folder.
  void UnblockFolder() {
    fs::remove(GameFolder());
    fs::create_directory(GameFolder());
  }
  fs::path GameFolder() const { return host->DocumentsDir() / Hub::kGameFolderName; }
  ControlHandler& C() { return *ControlHandlerInstance; }
  LogHandler& L() { return *LogHandlerInstance; }
  void Check(const std::string& name, bool on) { host->View()->Get<sim::SimCheckBox>(name).UserCheck(on); }
  fs::path Logs() const { return host->DocumentsDir() / Hub::kGameFolderName / "Logs"; }
  void Tick() { host->Advance(1000); }
  void Say(const std::string& text) { host->IncomingChat("Al says, \"" + text + "\"", 2, 1); }
  std::set<std::string> LogFiles() const {
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Logs(), ec)) names.insert(e.path().filename().string());
    return names;
  }
  static ino_t Inode(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }
  // Each text is in the file once, in this order.
  static void ExpectOnceInOrder(const std::string& file, const std::vector<std::string>& texts) {
    std::size_t from = 0;
    for (const std::string& text : texts) {
      const std::size_t at = file.find(text, from);
      ASSERT_NE(at, std::string::npos) << "missing or out of order: " << text << "\nin: " << file;
      EXPECT_EQ(file.find(text, at + text.size()), std::string::npos) << "twice: " << text;
      from = at + text.size();
    }
  }
  static std::string Message(const std::string& text, const std::string& time = "7:00:00 PM", int type = 2,
                             int tag = 1) {
    return "\r\t<Message type=\"" + std::to_string(type) + "\" color=\"" + ChatColorHex[static_cast<std::size_t>(type)] +
           "\" tag=\"" + std::to_string(tag) + "\" date=\"12/8/2026 " + time + "\">" + text + "</Message>\r";
  }
};

}  // namespace mellox::test
