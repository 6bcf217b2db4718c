// Runs modules of the interface inside the real app's page, for the parts
// that no screen of the app reaches on its own yet (a component that a node
// shows, say). The modules are bundled from the sources with the
// interface's own Vite into one script, which the test evaluates in the
// page: they then call the real bridge and draw with the app's stylesheet.
import { createRequire } from "node:module";
import path from "node:path";
import { repoRoot } from "./harness.mjs";

const interfaceDir = path.join(repoRoot, "interface");
const ENTRY = "virtual:interface-probe";
const RESOLVED = "\0interface-probe";

// `source` is an ES module whose imports name interface files from the
// interface folder ("./gallery/index.ts") or its packages ("react").
export async function bundleProbe(source) {
  const require = createRequire(path.join(interfaceDir, "package.json"));
  const { build } = await import(require.resolve("vite"));
  const resolved = source.replace(/from "\.\/([^"]+)"/g, (_, file) => `from "${path.join(interfaceDir, file)}"`);
  const [result] = [].concat(
    await build({
      configFile: false,
      root: interfaceDir,
      logLevel: "error",
      mode: "production",
      define: { "process.env.NODE_ENV": '"production"' },
      plugins: [
        {
          name: "interface-probe",
          // The library entry arrives as given or joined to the root.
          resolveId: (id) => (id.endsWith(ENTRY) ? RESOLVED : null),
          load: (id) => (id === RESOLVED ? resolved : null),
        },
      ],
      build: {
        write: false,
        minify: true,
        lib: { entry: ENTRY, formats: ["iife"], name: "interfaceProbe", fileName: () => "probe.js" },
      },
    }),
  );
  return result.output[0].code;
}
