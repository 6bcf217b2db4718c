// The operating system's credential store (the Secret Service, through
// libsecret) for the application's API keys. Free of GTK; every call blocks
// on D-Bus (a read may wait for the user to answer an unlock prompt), so
// callers keep it off the main thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace shell {

// The error of a call that met a locked keyring the user did not unlock
// (the prompt was refused or could not be shown). The page tells it apart
// from a missing entry, which reads as null.
inline constexpr std::string_view KEYRING_LOCKED = "The keyring is locked";

// The entries the page may reach; anything else is refused so that the page
// cannot read other secrets of the same schema.
bool is_credential_name(std::string_view name);

class CredentialStore {
 public:
  // Entries are filed under the application's identifier: schema name and
  // attribute "service" are the identifier, attribute "account" the key name.
  explicit CredentialStore(std::string app_identifier);
  ~CredentialStore();
  CredentialStore(const CredentialStore&) = delete;
  CredentialStore& operator=(const CredentialStore&) = delete;

  // The entry's secret, or nothing when there is no entry. An entry in a
  // locked keyring is unlocked first: the Secret Service asks the user with
  // its own prompt; refused or impossible, the read fails with KEYRING_LOCKED.
  Result<std::optional<std::string>> get(std::string_view name) const;
  // Creates or replaces the entry in the default collection.
  Status set(std::string_view name, std::string_view value) const;
  // Removes the entry; a missing entry is no error.
  Status remove(std::string_view name) const;

 private:
  struct Schema;  // libsecret's schema, kept out of this header
  std::string identifier_;
  std::unique_ptr<Schema> schema_;
};

}  // namespace shell
