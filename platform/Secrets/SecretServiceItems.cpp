#include "platform/Secrets/SecretServiceItems.hpp"

#include <libsecret/secret.h>

#include <expected>
#include <memory>

namespace tallowmere::platform {

namespace {

const SecretSchema* schema() {
  static const SecretSchema value = {"app.tallowmere.Secret",
                                     SECRET_SCHEMA_NONE,
                                     {
                                         {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                     },
                                     0,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     nullptr};
  return &value;
}

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, ErrorFree>;

// Missing bus, no service to activate, no reply: the Secret Service is not there.
SecretFailure failureOf(const GError* error) {
  if (error->domain == SECRET_ERROR && error->code == SECRET_ERROR_IS_LOCKED) return {SecretFailure::locked};
  if (error->domain == G_DBUS_ERROR &&
      (error->code == G_DBUS_ERROR_SERVICE_UNKNOWN || error->code == G_DBUS_ERROR_NAME_HAS_NO_OWNER ||
       error->code == G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND || error->code == G_DBUS_ERROR_NO_SERVER ||
       error->code == G_DBUS_ERROR_DISCONNECTED || error->code == G_DBUS_ERROR_SPAWN_EXEC_FAILED ||
       error->code == G_DBUS_ERROR_SPAWN_CHILD_EXITED || error->code == G_DBUS_ERROR_FILE_NOT_FOUND ||
       error->code == G_DBUS_ERROR_NO_REPLY || error->code == G_DBUS_ERROR_TIMEOUT))
    return {SecretFailure::serviceUnavailable};
  if (error->domain == G_IO_ERROR) return {SecretFailure::serviceUnavailable};
  return {SecretFailure::failed};
}

// Frees the items of a search together with the list.
struct ListFree {
  void operator()(GList* list) const { g_list_free_full(list, g_object_unref); }
};

using ItemList = std::unique_ptr<GList, ListFree>;

// A main context of this thread's own for one operation on items, made the thread's default while
// it lives. An item watches its D-Bus signals from the context that was the default when it was
// made, and when the item goes, GDBus hands the watches' data back to be freed by a call queued on
// that context. libsecret's blocking search makes its items on a private context that nothing
// runs again, so each item found left that data behind; items found on this context are freed
// with it, since it runs what their going queued before it is let go. Declare it before the items.
class ItemsContext {
 public:
  ItemsContext() : context_(g_main_context_new()) { g_main_context_push_thread_default(context_); }
  ~ItemsContext() {
    while (g_main_context_iteration(context_, FALSE)) {
    }
    g_main_context_pop_thread_default(context_);
    g_main_context_unref(context_);
  }
  ItemsContext(const ItemsContext&) = delete;
  ItemsContext& operator=(const ItemsContext&) = delete;

  void runUntil(const bool& done) {
    while (!done) g_main_context_iteration(context_, TRUE);
  }

 private:
  GMainContext* context_;
};

struct SearchOutcome {
  GList* items = nullptr;
  GError* error = nullptr;
  bool done = false;
};

void onSearched(GObject*, GAsyncResult* result, gpointer data) {
  auto* outcome = static_cast<SearchOutcome*>(data);
  outcome->items = secret_password_search_finish(result, &outcome->error);
  outcome->done = true;
}

// Every item of the service and, when given, the account; locked ones too, none unlocked (without
// SECRET_SEARCH_UNLOCK nothing prompts). The items are made on `context`.
std::expected<ItemList, SecretFailure> searchItems(ItemsContext& context, const std::string& service,
                                                   const std::string* account) {
  SearchOutcome outcome;
  auto flags = static_cast<SecretSearchFlags>(SECRET_SEARCH_ALL);
  if (account)
    secret_password_search(schema(), flags, nullptr, onSearched, &outcome, "service", service.c_str(), "account",
                           account->c_str(), nullptr);
  else
    secret_password_search(schema(), flags, nullptr, onSearched, &outcome, "service", service.c_str(), nullptr);
  context.runUntil(outcome.done);
  ItemList found(outcome.items);
  ErrorHandle error(outcome.error);
  if (error) return std::unexpected(failureOf(error.get()));
  return found;
}

// The first item found, or none when nothing was; a locked item is a failure, never missing.
std::expected<gpointer, SecretFailure> firstUnlocked(const ItemList& found) {
  if (!found) return nullptr;
  gpointer first = found->data;
  if (SECRET_IS_ITEM(first) && secret_item_get_locked(SECRET_ITEM(first)))
    return std::unexpected(SecretFailure{SecretFailure::locked});
  return first;
}

}  // namespace

SecretResult<std::optional<base::Bytes>> SecretServiceItems::read(const std::string& account) const {
  ItemsContext context;
  auto found = searchItems(context, service_, &account);
  if (!found) return std::unexpected(found.error());
  auto first = firstUnlocked(*found);
  if (!first) return std::unexpected(first.error());
  if (!*first) return std::optional<base::Bytes>{};

  GError* raw = nullptr;
  SecretValue* value = secret_retrievable_retrieve_secret_sync(SECRET_RETRIEVABLE(*first), nullptr, &raw);
  ErrorHandle error(raw);
  if (error) return std::unexpected(failureOf(error.get()));
  if (!value) return std::unexpected(SecretFailure{SecretFailure::unreadable});
  gsize length = 0;
  const gchar* bytes = secret_value_get(value, &length);
  base::Bytes result(reinterpret_cast<const std::uint8_t*>(bytes),
                     reinterpret_cast<const std::uint8_t*>(bytes) + length);
  secret_value_unref(value);
  return std::optional<base::Bytes>{std::move(result)};
}

SecretResult<bool> SecretServiceItems::holds(const std::string& account) const {
  ItemsContext context;
  auto found = searchItems(context, service_, &account);
  if (!found) return std::unexpected(found.error());
  auto first = firstUnlocked(*found);
  if (!first) return std::unexpected(first.error());
  return *first != nullptr;
}

SecretResult<void> SecretServiceItems::write(const std::string& account, base::ByteView bytes,
                                             const std::string& label) const {
  SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(bytes.data()), static_cast<gssize>(bytes.size()),
                                        "application/octet-stream");
  GError* raw = nullptr;
  gboolean stored =
      secret_password_store_binary_sync(schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), value, nullptr, &raw,
                                        "service", service_.c_str(), "account", account.c_str(), nullptr);
  secret_value_unref(value);
  ErrorHandle error(raw);
  if (error) return std::unexpected(failureOf(error.get()));
  if (!stored) return std::unexpected(SecretFailure{SecretFailure::failed});
  return {};
}

SecretResult<void> SecretServiceItems::update(const std::string& account, base::ByteView bytes,
                                              const std::string& label) const {
  ItemsContext context;
  auto found = searchItems(context, service_, &account);
  if (!found) return std::unexpected(found.error());
  if (!*found) return write(account, bytes, label);
  auto* first = found->get()->data;
  if (!SECRET_IS_ITEM(first)) return std::unexpected(SecretFailure{SecretFailure::failed});
  auto* item = SECRET_ITEM(first);
  if (secret_item_get_locked(item)) return std::unexpected(SecretFailure{SecretFailure::locked});
  SecretValue* value = secret_value_new(reinterpret_cast<const gchar*>(bytes.data()), static_cast<gssize>(bytes.size()),
                                        "application/octet-stream");
  GError* raw = nullptr;
  gboolean stored = secret_item_set_secret_sync(item, value, nullptr, &raw);
  secret_value_unref(value);
  ErrorHandle error(raw);
  if (error) return std::unexpected(failureOf(error.get()));
  if (!stored) return std::unexpected(SecretFailure{SecretFailure::failed});
  return {};
}

std::vector<std::string> SecretServiceItems::accounts() const {
  std::vector<std::string> names;
  ItemsContext context;
  auto found = searchItems(context, service_, nullptr);
  if (!found) return names;
  for (GList* entry = found->get(); entry; entry = entry->next) {
    if (!SECRET_IS_ITEM(entry->data)) continue;
    GHashTable* attributes = secret_item_get_attributes(SECRET_ITEM(entry->data));
    if (!attributes) continue;
    if (auto* name = static_cast<const char*>(g_hash_table_lookup(attributes, "account"))) names.emplace_back(name);
    g_hash_table_unref(attributes);
  }
  return names;
}

SecretResult<void> SecretServiceItems::remove(const std::string& account) const {
  GError* raw = nullptr;
  secret_password_clear_sync(schema(), nullptr, &raw, "service", service_.c_str(), "account", account.c_str(), nullptr);
  ErrorHandle error(raw);
  if (error) return std::unexpected(failureOf(error.get()));
  return {};  // clearing nothing is not an error
}

}  // namespace tallowmere::platform
