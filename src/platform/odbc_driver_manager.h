// The ODBC driver manager (unixODBC's libodbc.so.2), loaded by name and bound by entry-point name,
// so that the run-time has no link-time dependency on ODBC and runs where no driver manager is
// installed. Every load is one reference: the library goes when the last reference does.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/shared_library.h"

namespace korvel {

struct OdbcEntryPoints;

enum class DriverManagerLoadKind { loaded, missingLibrary, missingExecDirect };

class OdbcDriverManager {
 public:
  ~OdbcDriverManager();
  OdbcDriverManager(const OdbcDriverManager&) = delete;
  OdbcDriverManager& operator=(const OdbcDriverManager&) = delete;

  // One more reference to the library with its entry points bound, or null with the reason: the
  // file cannot be loaded, or it has no "SQLExecDirect" (it is released again then). The other
  // entry points are looked up too but not required; a missing one stays null and is never called.
  static std::unique_ptr<OdbcDriverManager> load(DriverManagerLoadKind& outcome);

  const OdbcEntryPoints& entryPoints() const { return *entryPoints_; }

 private:
  explicit OdbcDriverManager(const std::string& name);

  SharedLibrary library_;
  std::unique_ptr<OdbcEntryPoints> entryPoints_;
};

// The references that are held now; the library is loaded while this is above 0.
size_t driverManagerReferences();

// The file name load() uses; the tests point it at files that are missing or are no driver
// manager. An empty name restores the host's driver manager.
void setDriverManagerName(const std::string& name);

}  // namespace korvel
