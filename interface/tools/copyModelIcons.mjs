// Copies the model makers' icons the catalogue draws from the installed
// @lobehub/icons-static-svg package (MIT licence, kept beside them) into
// public/models-icons/, where the build serves them from "/models-icons/".
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export const MODEL_ICON_FILES = [
  "flux.svg",
  "openai.svg",
  "anthropic.svg",
  "grok.svg",
  "xai.svg",
  "ideogram.svg",
  "moonshot.svg",
  "topazlabs.svg",
  "zai.svg",
  "gemini-color.svg",
  "google-color.svg",
  "hunyuan-color.svg",
  "elevenlabs.svg",
  "deepmind-color.svg",
  "kling-color.svg",
  "bytedance-color.svg",
  "qwen-color.svg",
  "vidu-color.svg",
  "deepseek-color.svg",
  "luma-color.svg",
  "meta-color.svg",
  "minimax-color.svg",
  "mistral-color.svg",
  "stability-color.svg",
  "fal-color.svg",
];

const interfaceDir = join(dirname(fileURLToPath(import.meta.url)), "..");

export function copyModelIcons() {
  const require = createRequire(import.meta.url);
  const packageDir = dirname(require.resolve("@lobehub/icons-static-svg/package.json"));
  const target = join(interfaceDir, "public", "models-icons");
  mkdirSync(target, { recursive: true });
  for (const name of MODEL_ICON_FILES) {
    copyFileSync(join(packageDir, "icons", name), join(target, name));
  }
  const manifest = JSON.parse(readFileSync(join(packageDir, "package.json"), "utf8"));
  writeFileSync(
    join(target, "LICENSE.txt"),
    `Icons from ${manifest.name} ${manifest.version}, licensed ${manifest.license}.\n` +
      `Copied from the installed package at build time by tools/copyModelIcons.mjs.\n`,
  );
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  copyModelIcons();
}
