import { defineConfig } from "vitest/config";

export default defineConfig({
  base: "/",
  // The shell's development build loads the interface from here.
  server: { host: "127.0.0.1", port: 1420, strictPort: true },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    // The shell embeds dist/ file by file: one script and one stylesheet,
    // nothing fetched lazily.
    cssCodeSplit: false,
    modulePreload: { polyfill: false },
    rolldownOptions: {
      output: { codeSplitting: false },
    },
  },
  test: {
    environment: "jsdom",
    include: ["app/**/*.test.{ts,tsx}"],
  },
});
