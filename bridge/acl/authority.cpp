/*
 * Guards the permission data and the scope manager with one mutex and forwards the actual
 * decisions to free functions that take no lock themselves. Admission returns its own vector of
 * entries, so the caller can go on using it after the lock is released.
 */
#include "bridge/acl/authority.h"

#include "bridge/acl/admission.h"
#include "bridge/acl/refusal_text.h"

namespace zora::acl {

// The scope manager is built from the stored data_, not from the moved-from parameter, so data_
// must stay declared before scopes_.
Authority::Authority(PermissionData data) : data_(std::move(data)), scopes_(data_.grant) {}

std::optional<std::vector<GrantEntry>> Authority::admit(std::string_view commandKey,
                                                        std::string_view windowLabel,
                                                        std::string_view webviewLabel,
                                                        const Origin& origin) const {
  std::scoped_lock lock(mutex_);
  return admittingEntries(data_.grant, commandKey, windowLabel, webviewLabel, origin);
}

std::string Authority::refusalText(std::string_view service, std::string_view command,
                                   std::string_view windowLabel, std::string_view webviewLabel,
                                   const Origin& origin) const {
  std::scoped_lock lock(mutex_);
  // The acl:: qualifier is needed because the bare name would find this member function first.
  return acl::refusalText(data_, service, command, windowLabel, webviewLabel, origin);
}

bool Authority::hasAppManifest() const {
  std::scoped_lock lock(mutex_);
  return data_.manifests.contains(kAppAclKey);
}

}  // namespace zora::acl
