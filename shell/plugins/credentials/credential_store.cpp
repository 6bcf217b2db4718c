#include "plugins/credentials/credential_store.h"

#include <libsecret/secret.h>

#include <array>
#include <memory>
#include <utility>

namespace shell {

namespace {

constexpr std::array<std::string_view, 2> kCredentialNames = {"falApiKey", "replicateApiKey"};

// The name is not echoed: a caller that mixed up its arguments must not see
// a secret come back in the error.
Error name_error() { return error("Unknown credential name: expected falApiKey or replicateApiKey"); }

Error keyring_locked() { return error(std::string(KEYRING_LOCKED)); }

// libsecret's message says what failed (no bus, no service); it never
// carries the secret. A collection that stayed locked gets the one wording
// the page knows.
Error unavailable(GError* failure) {
  if (g_error_matches(failure, SECRET_ERROR, SECRET_ERROR_IS_LOCKED)) {
    g_error_free(failure);
    return keyring_locked();
  }
  std::string message = "Credential store unavailable: ";
  message += failure->message != nullptr ? failure->message : "unknown error";
  g_error_free(failure);
  return error(std::move(message));
}

using ServiceRef = std::unique_ptr<SecretService, decltype(&g_object_unref)>;
using AttributesRef = std::unique_ptr<GHashTable, decltype(&g_hash_table_unref)>;

// The items of one entry, as the Secret Service listed them.
struct ItemList {
  GList* items = nullptr;
  ItemList() = default;
  ItemList(const ItemList&) = delete;
  ItemList& operator=(const ItemList&) = delete;
  ~ItemList() { g_list_free_full(items, g_object_unref); }
};

// The secret of an unlocked item, if it has been loaded.
std::optional<std::string> loaded_secret(SecretItem* item) {
  SecretValue* value = secret_item_get_secret(item);
  if (value == nullptr) return std::nullopt;
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  std::optional<std::string> secret(std::in_place, bytes, length);
  secret_value_unref(value);  // wipes libsecret's copy
  return secret;
}

// Unlocks the locked ones among `items`: the Secret Service asks the user
// with its own prompt. A refused prompt unlocks nothing, and so does one
// that cannot be shown.
Status unlock_locked(SecretService* service, const ItemList& items) {
  GList* locked = nullptr;
  for (GList* at = items.items; at != nullptr; at = at->next) {
    if (secret_item_get_locked(static_cast<SecretItem*>(at->data))) locked = g_list_prepend(locked, at->data);
  }
  if (locked == nullptr) return Ok{};
  ItemList unlocked;
  GError* failure = nullptr;
  gint count = secret_service_unlock_sync(service, locked, nullptr, &unlocked.items, &failure);
  g_list_free(locked);
  if (failure != nullptr) g_error_free(failure);
  if (count <= 0) return keyring_locked();
  return Ok{};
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

namespace {

// Every item of the entry `account`, locked or not, with the secrets of the
// unlocked ones when `load_secrets`.
Status find_items(SecretService* service, const SecretSchema* schema, const std::string& identifier,
                  const std::string& account, bool load_secrets, ItemList& found) {
  AttributesRef attributes(
      secret_attributes_build(schema, "service", identifier.c_str(), "account", account.c_str(), nullptr),
      g_hash_table_unref);
  int flags = SECRET_SEARCH_ALL | (load_secrets ? SECRET_SEARCH_LOAD_SECRETS : 0);
  GError* failure = nullptr;
  found.items = secret_service_search_sync(service, schema, attributes.get(), static_cast<SecretSearchFlags>(flags),
                                           nullptr, &failure);
  if (failure != nullptr) return unavailable(failure);
  return Ok{};
}

Result<ServiceRef> connect() {
  GError* failure = nullptr;
  SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure);
  if (service == nullptr) return unavailable(failure);
  return ServiceRef(service, g_object_unref);
}

}  // namespace

Result<std::optional<std::string>> CredentialStore::get(std::string_view name) const {
  if (!is_credential_name(name)) return name_error();
  ServiceRef service = TRY(connect());
  ItemList found;
  TRY(find_items(service.get(), schema_->schema, identifier_, std::string(name), true, found));
  if (found.items == nullptr) return std::optional<std::string>();
  for (GList* at = found.items; at != nullptr; at = at->next) {
    if (auto secret = loaded_secret(static_cast<SecretItem*>(at->data))) return secret;
  }
  // No secret yet: the entry lies in a locked keyring.
  TRY(unlock_locked(service.get(), found));
  auto* item = static_cast<SecretItem*>(found.items->data);
  GError* failure = nullptr;
  if (!secret_item_load_secret_sync(item, nullptr, &failure) && failure != nullptr) return unavailable(failure);
  if (auto secret = loaded_secret(item)) return secret;
  return error("Credential store unavailable: the entry's secret could not be read");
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

// Not libsecret's clear, which leaves an entry in a locked keyring in place
// and still reports success.
Status CredentialStore::remove(std::string_view name) const {
  if (!is_credential_name(name)) return name_error();
  ServiceRef service = TRY(connect());
  ItemList found;
  TRY(find_items(service.get(), schema_->schema, identifier_, std::string(name), false, found));
  TRY(unlock_locked(service.get(), found));
  for (GList* at = found.items; at != nullptr; at = at->next) {
    GError* failure = nullptr;
    if (!secret_item_delete_sync(static_cast<SecretItem*>(at->data), nullptr, &failure)) {
      if (failure != nullptr) return unavailable(failure);
      return error("Credential store unavailable: the entry was not removed");
    }
  }
  return Ok{};
}

}  // namespace shell
