/*
 * Turns an asset reference into a pooled instance by fetching its loaded template and handing that
 * to Poolable; a missing manager, wingman or template ends in the same logged null.
 */
#include "util/PoolHelper.h"

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "flow/AssetLoader.h"
#include "flow/GameManager.h"
#include "flow/Wingman.h"

namespace Orvel::Util {

tw::GameObject* PoolHelper::GetPoolableInstance(const tw::AssetRef& assetReference) {
    GameManager* gm = GameManager::Ins();
    std::shared_ptr<tw::ObjectTemplate> tmpl;
    if (gm && gm->Wingman()) tmpl = gm->Wingman()->assetLoader()->GetInstantAsset(assetReference);
    if (!tmpl) {
        tw::LogError("{0} was not loaded before use", assetReference.path);
        return nullptr;
    }
    return Poolable::TryGetPoolable(tmpl);
}

}  // namespace Orvel::Util
