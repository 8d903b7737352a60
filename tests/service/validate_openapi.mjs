// Validates OpenAPI documents with @seriousme/openapi-schema-validator (the
// project's npm devDependency). Standard input: { documents, references }, the
// latter the documents their external references name, by reference
// ({ "/members": schema }); standard output: a { valid, version, errors } each.
import { Validator } from "@seriousme/openapi-schema-validator";

let input = "";
for await (const chunk of process.stdin) input += chunk;
const { documents, references } = JSON.parse(input);
const results = [];
for (const document of documents) {
    const validator = new Validator();
    for (const [uri, referenced] of Object.entries(references)) await validator.addSpecRef(referenced, uri);
    const { valid, errors } = await validator.validate(document);
    results.push({ valid, version: valid ? validator.version : null, errors: errors ?? null });
}
process.stdout.write(JSON.stringify(results));
