export { classifyInputKey } from "./classifyInputKey";
export { migrateEdges } from "./migrateEdges";
export { nodeOutputSignature } from "./nodeOutputSignature";
export { nodeOutputType } from "./nodeOutputType";
export { nodeOutputValue } from "./nodeOutputValue";
export { firstCompatiblePort, isPortCompatible } from "./portCompatibility";
export { portKeyOfHandle, portTypeForHandle } from "./portTypeForHandle";
export { sortKeysDeep, stableStringify } from "./stableStringify";
