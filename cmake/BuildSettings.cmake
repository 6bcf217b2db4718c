# Service addresses and release keys are build settings: the shipped build has
# the real services compiled in and reads no environment variable or file for
# them; test builds point them at loopback fakes.
set(VELLARION_APP_IDENTIFIER "app.vellarion.desktop" CACHE STRING "Reverse-DNS application identifier")
set(VELLARION_REPLICATE_API_BASE "https://api.replicate.com/v1" CACHE STRING "Replicate API base (origin + /v1)")
set(VELLARION_UPDATER_ENDPOINT "https://releases.vellarion.app/releases/latest.json" CACHE STRING "Update feed")
# Without a key no update can be verified, so none is installed. Test builds
# get a key of their own from scripts/test.sh.
set(VELLARION_UPDATER_PUBKEY "" CACHE STRING "Release signing key: minisign public key file, base64 (152 chars)")
# The Fal services the interface calls from the page (compiled into it).
set(VELLARION_FAL_QUEUE_BASE "https://queue.fal.run" CACHE STRING "Fal request queue")
set(VELLARION_FAL_STORAGE_BASE "https://rest.alpha.fal.ai" CACHE STRING "Fal file storage")
set(VELLARION_FAL_REGISTRY_BASE "https://api.fal.ai/v1/models" CACHE STRING "Fal model registry")
set(VELLARION_CHANGELOG_SITE "https://vellarion.app" CACHE STRING "Maker's web site holding the /changelog pages")
set(VELLARION_DEV_SERVER_URL "" CACHE STRING "Development build: load the interface from this loopback dev server instead of the embedded files")
