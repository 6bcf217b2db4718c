import tailwindcss from "@tailwindcss/vite";
import { defineConfig } from "vitest/config";

export default defineConfig({
  base: "/",
  plugins: [tailwindcss()],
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
    include: ["{app,editor,models,nodes,media,gallery}/**/*.test.{ts,tsx}"],
    setupFiles: ["./testing/setup.ts"],
  },
});
