// Where the tests that run nodes start: the loopback fake of Fal, the app in
// a full-HD window (room for several nodes with their panels), a private
// keyring holding a Fal key, and a new workflow open on the canvas.
import { startFalService } from "./fakes/falService.mjs";
import { createWorkflow, launchApp, makeHome } from "./harness.mjs";
import { startPrivateKeyring, storeFalKey } from "./privateKeyring.mjs";

// `prepareHome` runs on the new HOME before the app starts.
export async function startFalSession({ key, workflow, prepareHome }) {
  const started = [];
  const close = async () => {
    for (const stop of started.reverse()) await stop();
  };
  try {
    const fake = await startFalService();
    started.push(() => fake.close());
    const home = makeHome();
    started.push(() => home.remove());
    const extra = prepareHome?.(home);
    const stopKeyring = startPrivateKeyring(home);
    started.push(stopKeyring);
    const app = await launchApp(home);
    started.push(() => app.quit());
    await app.driver.manage().window().setRect({ x: 0, y: 0, width: 1920, height: 1080 });
    await storeFalKey(app, key);
    await createWorkflow(app.driver, workflow);
    return { fake, home, app, driver: app.driver, extra, close };
  } catch (error) {
    await close();
    throw error;
  }
}
