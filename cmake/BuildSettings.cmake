# Service addresses and release keys are build settings: the shipped build has
# the real services compiled in and reads no environment variable or file for
# them; test builds point them at loopback fakes.
set(VELLARION_APP_IDENTIFIER "app.vellarion.desktop" CACHE STRING "Reverse-DNS application identifier")
set(VELLARION_REPLICATE_API_BASE "https://api.replicate.com/v1" CACHE STRING "Replicate API base (origin + /v1)")
set(VELLARION_UPDATER_ENDPOINT "https://releases.vellarion.app/releases/latest.json" CACHE STRING "Update feed")
# Without a key no update can be verified, so none is installed. Test builds
# get a key of their own from scripts/test.sh.
set(VELLARION_UPDATER_PUBKEY "" CACHE STRING "Release signing key: minisign public key file, base64 (152 chars)")
set(VELLARION_CHANGELOG_SITE "https://vellarion.app" CACHE STRING "Maker's web site holding the /changelog pages")
set(VELLARION_DEV_SERVER_URL "" CACHE STRING "Development build: load the interface from this loopback dev server instead of the embedded files")
