#include "plugins/credentials/credential_store.h"

#include <libsecret/secret.h>

#include <array>

namespace shell {

namespace {

constexpr std::array<std::string_view, 2> kCredentialNames = {"falApiKey", "replicateApiKey"};

// The name is not echoed: a caller that mixed up its arguments must not see
// a secret come back in the error.
Error name_error() { return error("Unknown credential name: expected falApiKey or replicateApiKey"); }

// libsecret's message says what failed (no bus, no service, locked
// collection); it never carries the secret.
Error unavailable(GError* failure) {
  std::string message = "Credential store unavailable: ";
  message += failure->message != nullptr ? failure->message : "unknown error";
  g_error_free(failure);
  return error(std::move(message));
}

}  // namespace

bool is_credential_name(std::string_view name) {
  for (std::string_view known : kCredentialNames) {
    if (name == known) return true;
  }
  return false;
}

struct CredentialStore::Schema {
  SecretSchema* schema;
  explicit Schema(const std::string& name)
      : schema(secret_schema_new(name.c_str(), SECRET_SCHEMA_NONE, "service", SECRET_SCHEMA_ATTRIBUTE_STRING, "account",
                                 SECRET_SCHEMA_ATTRIBUTE_STRING, nullptr)) {}
  ~Schema() { secret_schema_unref(schema); }
  Schema(const Schema&) = delete;
  Schema& operator=(const Schema&) = delete;
};

CredentialStore::CredentialStore(std::string app_identifier)
    : identifier_(std::move(app_identifier)), schema_(std::make_unique<Schema>(identifier_)) {}

CredentialStore::~CredentialStore() = default;

Result<std::optional<std::string>> CredentialStore::get(std::string_view name) const {
  if (!is_credential_name(name)) return name_error();
  const std::string account(name);
  GError* failure = nullptr;
  gchar* secret = secret_password_lookup_sync(schema_->schema, nullptr, &failure, "service", identifier_.c_str(),
                                              "account", account.c_str(), nullptr);
  if (failure != nullptr) return unavailable(failure);
  if (secret == nullptr) return std::optional<std::string>();
  std::optional<std::string> value(secret);
  secret_password_free(secret);  // wipes the copy libsecret kept
  return value;
}

Status CredentialStore::set(std::string_view name, std::string_view value) const {
  if (!is_credential_name(name)) return name_error();
  const std::string account(name);
  const std::string label = "Vellarion " + account;
  const std::string secret(value);
  GError* failure = nullptr;
  gboolean stored =
      secret_password_store_sync(schema_->schema, SECRET_COLLECTION_DEFAULT, label.c_str(), secret.c_str(), nullptr,
                                 &failure, "service", identifier_.c_str(), "account", account.c_str(), nullptr);
  if (failure != nullptr) return unavailable(failure);
  if (!stored) return error("Credential store unavailable: the entry was not stored");
  return Ok{};
}

Status CredentialStore::remove(std::string_view name) const {
  if (!is_credential_name(name)) return name_error();
  const std::string account(name);
  GError* failure = nullptr;
  // FALSE without an error means there was nothing to remove.
  secret_password_clear_sync(schema_->schema, nullptr, &failure, "service", identifier_.c_str(), "account",
                             account.c_str(), nullptr);
  if (failure != nullptr) return unavailable(failure);
  return Ok{};
}

}  // namespace shell
