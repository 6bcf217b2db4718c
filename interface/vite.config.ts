import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

export default defineConfig({
  base: "/",
  plugins: [tailwindcss()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The shell embeds every file of dist/: the start-up script holds the
    // home page, each later page is a chunk fetched on demand from the app
    // scheme. One stylesheet for all.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
  },
  test: {
    environment: "jsdom",
    include: ["{app,editor,models,nodes,media,gallery}/**/*.test.{ts,tsx}"],
    setupFiles: ["./testing/setup.ts"],
    // On a loaded machine (two cores shared by every worker of the run) a
    // test that types and clicks through a page takes several seconds; the
    // 5 s default failed such tests without anything being wrong.
    testTimeout: 30_000,
  },
});
